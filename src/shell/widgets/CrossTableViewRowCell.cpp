#include "shell/widgets/CrossTableViewRowCell.h"

#include "platform/ui/TableView.h"
#include "shell/widgets/CrossTableViewCell.h"

CrossTableViewRowCell::CrossTableViewRowCell(const QString& reuseIdentifier, QObject* parent)
    : TableViewCell(platform::TableViewCellStyle::Default, reuseIdentifier, parent) {
    const auto leftovers = contentView()->subviews();
    for (platform::View* view : leftovers) {
        view->removeFromSuperview();
    }
    // The grid shows its own selection on the cells; the row itself never lights up.
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
}

void CrossTableViewRowCell::touchesEnded(const platform::TouchList& touches) {
    m_selectedIdx = kNoCell;
    if (!touches.isEmpty()) {
        platform::View* touched = touches.first().view;
        const qsizetype place = contentView()->subviews().indexOf(touched);
        if (place >= 0 && qobject_cast<CrossTableViewCell*>(touched)) {
            m_selectedIdx = quint32(place);
        }
    }
    // The table selects the row on the way up; the grid then reads the recorded place.
    TableViewCell::touchesEnded(touches);
}

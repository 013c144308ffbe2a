/*
 * Builds the multi-select row on top of the list row. The constructor shifts the inherited parts
 * right and adds a check button whose selected state is the row's chosen state. A tap flips that
 * state and reports m_tableRowIndex to the delegate.
 */
#include "album/browser/AlbumListEditingCell.h"

#include "album/browser/AlbumBrowserSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform;

namespace {

constexpr QRectF kSelectButtonFrame(5, 23, 35, 35);
constexpr qreal kShift = 38;

}  // namespace

AlbumListEditingCell::AlbumListEditingCell(const QString& reuseIdentifier, QObject* parent)
    : AlbumListStyleCell(reuseIdentifier, parent) {
    // Every inherited part except the background moves kShift points right. The background still
    // spans the whole row, while the check button (x 5 to 40) sits left of the icon, which now
    // starts at 5 + 38 = 43.
    for (View* part : {static_cast<View*>(iconView()), static_cast<View*>(starView()),
                       static_cast<View*>(iconFrameView()), static_cast<View*>(titleLabel()),
                       static_cast<View*>(dateLabel())}) {
        part->setFrame(part->frame().translated(kShift, 0));
    }
    // The title is narrowed by the same 38 points so its right edge stays at 315: x 80 and width
    // 235 become x 118 and width 197.
    QRectF title = titleLabel()->frame();
    title.setWidth(title.width() - kShift);
    titleLabel()->setFrame(title);

    m_selectButton = new Button(kSelectButtonFrame);
    m_selectButton->setImageForState(
        albumbrowser::styledImage(QStringLiteral("AlbumBrowser/al_xzk")), ControlState::Normal);
    m_selectButton->setImageForState(
        albumbrowser::styledImage(QStringLiteral("AlbumBrowser/al_xzg")), ControlState::Selected);
    m_selectButton->addTarget(
        this, [this] { selectButtonClick(); }, ControlEvent::TouchUpInside);
    contentView()->addSubview(m_selectButton);
}

void AlbumListEditingCell::setItemSelect(bool selected) {
    m_selectButton->setSelected(selected);
}

bool AlbumListEditingCell::isItemSelected() const {
    return m_selectButton->isSelected();
}

void AlbumListEditingCell::selectButtonClick() {
    // The state flips before the delegate is told, so a delegate that calls isItemSelected sees
    // the new state.
    m_selectButton->setSelected(!m_selectButton->isSelected());
    if (m_delegate) {
        // Reports m_tableRowIndex as set by the cell's owner; it stays 0 until setTableRowIndex is
        // called.
        m_delegate->imageClicked(m_tableRowIndex);
    }
}

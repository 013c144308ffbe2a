#include "shell/settings/PubSettingCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform;

namespace {

const QRectF kIconFrame(5, 5, 43, 43);
const QRectF kTitleFrame(50, 0, 150, 53);
constexpr qreal kTitleFontSize = 18;

}  // namespace

PubSettingCell::PubSettingCell(const QString& reuseIdentifier, QObject* parent)
    : TableViewCell(TableViewCellStyle::Value1, reuseIdentifier, parent) {
    m_iconImageView = new ImageView(kIconFrame);
    m_iconImageView->setContentMode(ContentMode::ScaleAspectFit);
    contentView()->addSubview(m_iconImageView);

    m_nametitleLabel = new Label(kTitleFrame);
    m_nametitleLabel->setBackgroundColor(QColor());
    m_nametitleLabel->setFont(Font::boldSystemFontOfSize(kTitleFontSize));
    contentView()->addSubview(m_nametitleLabel);
}

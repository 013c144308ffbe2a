/*
 * Builds one value row of the settings screen: an icon at the left and a bold title beside it,
 * while the Value1 style supplies the right-hand detail label that the controller fills with the
 * value. makeTitleLabel is static so the controller's hand-built lock row gets the same title
 * label.
 */
#include "shell/settings/PubSettingCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform;

namespace {

// 5 + 43 + 5 = 53, the row height, so the icon is inset 5 points on every side.
const QRectF kIconFrame(5, 5, 43, 43);
// Starts 2 points to the right of the icon's edge at 48 and spans the full 53-point row.
const QRectF kTitleFrame(50, 0, 150, 53);
constexpr qreal kTitleFontSize = 18;
// A title too wide for its place is drawn smaller, down to this size, before it is cut.
constexpr qreal kTitleMinimumFontSize = 12;

}  // namespace

PubSettingCell::PubSettingCell(const QString& reuseIdentifier, QObject* parent)
    : TableViewCell(TableViewCellStyle::Value1, reuseIdentifier, parent) {
    m_iconImageView = new ImageView(kIconFrame);
    m_iconImageView->setContentMode(ContentMode::ScaleAspectFit);
    contentView()->addSubview(m_iconImageView);

    m_nametitleLabel = makeTitleLabel();
    contentView()->addSubview(m_nametitleLabel);
}

Label* PubSettingCell::makeTitleLabel() {
    auto* label = new Label(kTitleFrame);
    label->setBackgroundColor(QColor());
    label->setFont(Font::boldSystemFontOfSize(kTitleFontSize));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(kTitleMinimumFontSize);
    return label;
}

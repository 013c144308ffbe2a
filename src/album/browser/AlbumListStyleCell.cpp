/*
 * Builds the photo list row: a transparent table cell that draws no selection highlight, whose
 * content view holds six parts at fixed frames. Each accessor pair reads or writes the image or
 * text of exactly one part, and the cell keeps no other state of its own. Subclasses reach the
 * parts through the header's getters to rearrange them.
 */
#include "album/browser/AlbumListStyleCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform;

namespace {

// Frames are in points within the content view; the background covers a 320 by 80 row, the same
// height as kRowHeight.
constexpr QRectF kBackgroundFrame(0, 0, 320, 80);
constexpr QRectF kIconFrameFrame(6, 8, 68, 68);
// The 64-point icon's top-left corner lies one point above and left of the 68-point frame image's
// corner.
constexpr QRectF kIconFrame(QPointF(5, 7), AlbumListStyleCell::kIconSize);
constexpr QRectF kStarFrame(80, 50, 63, 18);
constexpr QRectF kTitleFrame(80, 8, 235, 23);
constexpr QRectF kDateFrame(80, 29, 235, 17);
// The platform's light text colour, as the labels' engraved shadow.
const QColor kLightTextColor(255, 255, 255, 153);

// Both labels share black text, a clear background and a one-point down-right shadow in
// kLightTextColor; only their frame and font differ.
Label* makeLabel(const QRectF& frame, const QFont& font) {
    auto* label = new Label(frame);
    label->setFont(font);
    label->setTextColor(Qt::black);
    label->setBackgroundColor(Qt::transparent);
    label->setShadowColor(kLightTextColor);
    label->setShadowOffset(QPointF(1, 1));
    return label;
}

}  // namespace

AlbumListStyleCell::AlbumListStyleCell(const QString& reuseIdentifier, QObject* parent)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier, parent) {
    // Tapping draws no highlight; the list view marks a row by swapping its background image
    // instead.
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    m_bgImageView = new ImageView(kBackgroundFrame);
    m_frameImageView = new ImageView(kIconFrameFrame);
    m_iconView = new ImageView(kIconFrame);
    // Aspect fill with clipping covers the whole 64-point square, cropping the longer side of a
    // non-square picture rather than leaving bars.
    m_iconView->setContentMode(ContentMode::ScaleAspectFill);
    m_iconView->setClipsToBounds(true);
    m_starView = new ImageView(kStarFrame);
    m_titleLabel = makeLabel(kTitleFrame, Font::boldSystemFontOfSize(18));
    m_dateLabel = makeLabel(kDateFrame, Font::systemFontOfSize(13));
    for (View* part : {static_cast<View*>(m_bgImageView), static_cast<View*>(m_frameImageView),
                       static_cast<View*>(m_iconView), static_cast<View*>(m_starView),
                       static_cast<View*>(m_titleLabel), static_cast<View*>(m_dateLabel)}) {
        contentView()->addSubview(part);
    }
}

// The accessors only forward to their part and cache nothing. A value set directly on a part
// through iconView() and the other getters is therefore what these return.
QImage AlbumListStyleCell::pImage() const {
    return m_iconView->image();
}
void AlbumListStyleCell::setPImage(const QImage& image) {
    m_iconView->setImage(image);
}
QString AlbumListStyleCell::pTitle() const {
    return m_titleLabel->text();
}
void AlbumListStyleCell::setPTitle(const QString& title) {
    m_titleLabel->setText(title);
}
QString AlbumListStyleCell::pModifiedDate() const {
    return m_dateLabel->text();
}
void AlbumListStyleCell::setPModifiedDate(const QString& date) {
    m_dateLabel->setText(date);
}
QImage AlbumListStyleCell::starImage() const {
    return m_starView->image();
}
void AlbumListStyleCell::setStarImage(const QImage& image) {
    m_starView->setImage(image);
}
QImage AlbumListStyleCell::bgImage() const {
    return m_bgImageView->image();
}
void AlbumListStyleCell::setBgImage(const QImage& image) {
    m_bgImageView->setImage(image);
}
QImage AlbumListStyleCell::frameImage() const {
    return m_frameImageView->image();
}
void AlbumListStyleCell::setFrameImage(const QImage& image) {
    m_frameImageView->setImage(image);
}

/*
 * Builds one home-screen tile in loadView and keeps raw pointers to its parts. Every outlet getter
 * calls view() first, so the parts exist before they are returned. The name, count and add-icon
 * setters write straight into the labels. The picture and the mask are stored separately, and
 * showMaskedPhoto combines them whenever either one changes. A tap on the frame button is
 * forwarded to the delegate with the tile's item number.
 */
#include "album/home/AlbumHomeGridStyleButtonItemView.h"

#include <QPainter>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform;

namespace {

// The tile's interface: the picture under a tappable frame, the title below it, the count badge
// over the frame's top-right corner and the promotional tile's pictures over the frame.
const QRectF kTileFrame(0, 0, AlbumHomeGridStyleButtonItemView::kTileWidth,
                        AlbumHomeGridStyleButtonItemView::kTileHeight);
// Frames are in tile coordinates: the picture square sits at the top, the title 4 points below it,
// and the badge overhangs the square's top-right corner by 4 points above and 2 to the right.
const QRectF kPictureFrame(0, 0, 100, 100);
const QRectF kTitleFrame(0, 104, 100, 20);
const QRectF kCountFrame(76, -4, 26, 26);
const QRectF kQuivraLogoFrame(24, 16, 52, 52);
const QRectF kQuivraTextFrame(10, 72, 80, 20);
constexpr qreal kTitleFontSize = 13;
constexpr qreal kCountFontSize = 11;
constexpr qreal kCountMinimumFontSize = 8;
const QColor kTitleColor(255, 248, 235);
const QColor kTitleShadowColor(40, 20, 5, 200);
// Masked pictures are drawn at the window's usual scale so they stay sharp.
constexpr qreal kMaskedPictureScale = 2;

ImageView* makeImageView(const QRectF& frame, View* parent) {
    auto* view = new ImageView(frame);
    parent->addSubview(view);
    return view;
}

Label* makeLabel(const QRectF& frame, const QFont& font, View* parent) {
    auto* label = new Label(frame);
    label->setBackgroundColor(QColor());
    label->setFont(font);
    label->setTextAlignment(TextAlignment::Center);
    parent->addSubview(label);
    return label;
}

}  // namespace

AlbumHomeGridStyleButtonItemView::AlbumHomeGridStyleButtonItemView(QObject* parent)
    : AlbumItemButton(parent) {}

void AlbumHomeGridStyleButtonItemView::loadView() {
    auto* root = new View(kTileFrame);

    // Subviews stack bottom to top: picture, frame and lock views, the button carrying the frame
    // art, the promotional pictures, the title, then the badge.
    m_photoImageView = makeImageView(kPictureFrame, root);
    m_frameImageView = makeImageView(kPictureFrame, root);
    m_lockerImageView = makeImageView(kPictureFrame, root);

    m_frameButton = new Button(ButtonType::Custom, kPictureFrame);
    m_frameButton->addTarget(
        this, [this] { buttonClicked(); }, ControlEvent::TouchUpInside);
    root->addSubview(m_frameButton);

    m_quivraFrame = makeImageView(kPictureFrame, root);
    m_quivraLogo = makeImageView(kQuivraLogoFrame, root);
    m_quivraText = makeImageView(kQuivraTextFrame, root);
    // They start hidden, so an ordinary tile shows none of them.
    for (ImageView* promo : {m_quivraFrame, m_quivraLogo, m_quivraText}) {
        promo->setHidden(true);
    }

    m_titleLabel = makeLabel(kTitleFrame, Font::boldSystemFontOfSize(kTitleFontSize), root);
    m_titleLabel->setTextColor(kTitleColor);
    m_titleLabel->setShadowColor(kTitleShadowColor);
    m_titleLabel->setShadowOffset(QPointF(0, 1));

    m_countFrameImageView = makeImageView(kCountFrame, root);
    // The badge text may shrink to 8 points, so longer text such as "99+" can fit the 26-point
    // width.
    m_countLabel = makeLabel(kCountFrame, Font::boldSystemFontOfSize(kCountFontSize), root);
    m_countLabel->setTextColor(Qt::white);
    m_countLabel->setAdjustsFontSizeToFitWidth(true);
    m_countLabel->setMinimumFontSize(kCountMinimumFontSize);
    setView(root);
}

Button* AlbumHomeGridStyleButtonItemView::frameButton() {
    // view() is called only so the parts are made before the pointer is read; each getter below
    // does the same.
    view();
    return m_frameButton;
}
ImageView* AlbumHomeGridStyleButtonItemView::photoImageView() {
    view();
    return m_photoImageView;
}
ImageView* AlbumHomeGridStyleButtonItemView::frameImageView() {
    view();
    return m_frameImageView;
}
ImageView* AlbumHomeGridStyleButtonItemView::lockerImageView() {
    view();
    return m_lockerImageView;
}
Label* AlbumHomeGridStyleButtonItemView::titleLabel() {
    view();
    return m_titleLabel;
}
Label* AlbumHomeGridStyleButtonItemView::countLabel() {
    view();
    return m_countLabel;
}
ImageView* AlbumHomeGridStyleButtonItemView::countFrameImageView() {
    view();
    return m_countFrameImageView;
}
ImageView* AlbumHomeGridStyleButtonItemView::quivraLogo() {
    view();
    return m_quivraLogo;
}
ImageView* AlbumHomeGridStyleButtonItemView::quivraFrame() {
    view();
    return m_quivraFrame;
}
ImageView* AlbumHomeGridStyleButtonItemView::quivraText() {
    view();
    return m_quivraText;
}

QString AlbumHomeGridStyleButtonItemView::name() const {
    // Does not load the view, so before loading the name is empty.
    return m_titleLabel ? m_titleLabel->text() : QString();
}

void AlbumHomeGridStyleButtonItemView::setName(const QString& name) {
    titleLabel()->setText(name);
}

void AlbumHomeGridStyleButtonItemView::setCount(int count) {
    // For example, 100 shows "99+" and 99 shows "99".
    countLabel()->setText(count > kMaxShownCount ? QStringLiteral("99+") : QString::number(count));
}

void AlbumHomeGridStyleButtonItemView::setPhotoImage(const QImage& image) {
    // Tiles are refilled often (every arriving cover refills them all): skip the same picture.
    if (image.cacheKey() == m_photoImage.cacheKey()) {
        return;
    }
    m_photoImage = image;
    showMaskedPhoto();
}

void AlbumHomeGridStyleButtonItemView::setAddIcon(bool addIcon) {
    countLabel()->setHidden(addIcon);
    countFrameImageView()->setHidden(addIcon);
}

void AlbumHomeGridStyleButtonItemView::setMastImage(const QImage& mask) {
    // The same cache-key test as for the picture, so setting the same mask again causes no redraw.
    if (mask.cacheKey() == m_maskImage.cacheKey()) {
        return;
    }
    m_maskImage = mask;
    showMaskedPhoto();
}

void AlbumHomeGridStyleButtonItemView::buttonClicked() {
    if (AlbumItemViewDelegate* target = delegate()) {
        target->itemSelected(itemIndex());
    }
}

void AlbumHomeGridStyleButtonItemView::showMaskedPhoto() {
    ImageView* pictureView = photoImageView();
    // Without both images the picture is shown plain, filled to the square and clipped; a null
    // picture also clears the view this way.
    if (m_photoImage.isNull() || m_maskImage.isNull()) {
        pictureView->setContentMode(ContentMode::ScaleAspectFill);
        pictureView->setClipsToBounds(true);
        pictureView->setImage(m_photoImage);
        return;
    }
    // The picture fills the view and keeps only what lies under the mask's opaque part.
    const QRectF bounds = pictureView->bounds();
    // The cut picture is drawn into a buffer twice the view's size in pixels: the 100-point square
    // becomes 200 by 200. The painter is scaled so drawing stays in points.
    QImage masked((bounds.size() * kMaskedPictureScale).toSize(),
                  QImage::Format_ARGB32_Premultiplied);
    masked.fill(Qt::transparent);
    {
        QPainter painter(&masked);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(kMaskedPictureScale, kMaskedPictureScale);
        painter.setClipRect(bounds);
        // The picture is placed where aspect fill would put it, and the clip crops the overflow to
        // the bounds.
        painter.drawImage(ImageView::imageRectForContentMode(m_photoImage.deviceIndependentSize(),
                                                             bounds, ContentMode::ScaleAspectFill),
                          m_photoImage);
        // DestinationIn keeps the drawn picture only where the mask has alpha, weighted by that
        // alpha, and clears it elsewhere.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(bounds, m_maskImage);
    }
    // A ratio of 2 makes the 200-pixel buffer measure 100 points again, so scale-to-fill shows it
    // one to one.
    masked.setDevicePixelRatio(kMaskedPictureScale);
    pictureView->setContentMode(ContentMode::ScaleToFill);
    pictureView->setImage(masked);
}

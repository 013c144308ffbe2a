/*
 * Draws a progress bar from two stretchable pictures, each shown by a non-interactive child view
 * that fills its own frame. The track view spans the full width, vertically centred; the bar
 * view's width is progress × 80. layoutSubviews recomputes both frames from bounds, autoCenter and
 * progress.
 */
#include "download/screens/DLCustomProgressView.h"

#include <QPainter>

#include <algorithm>

#include "download/face/RpkDownloadUtil.h"

namespace {

constexpr int kLeftCap = 3;
constexpr int kTopCap = 0;

// An image view that draws a stretchable picture over its whole bounds.
class StretchedImageView : public platform::View {
public:
    StretchedImageView(platform::StretchableImage image, QObject* parent)
        : platform::View(QRectF(), parent), m_image(std::move(image)) {
        setUserInteractionEnabled(false);
    }
    void drawRect(QPainter& painter, const QRectF& rect) override {
        // Skips drawing while the view has no width or the picture failed to load, e.g. a bar at
        // progress 0.
        if (!m_image.isNull() && bounds().width() > 0) {
            platform::drawStretchable(painter, bounds(), m_image);
        }
    }

private:
    platform::StretchableImage m_image;
};

}  // namespace

DLCustomProgressView::DLCustomProgressView(const QRectF& frame, QObject* parent)
    : platform::View(frame, parent),
      m_backgroundImage(
          RpkDownloadUtil::getUIImageByNameAndType(QStringLiteral("jdtx"), QStringLiteral("png")),
          kLeftCap, kTopCap),
      m_foregroundImage(
          RpkDownloadUtil::getUIImageByNameAndType(QStringLiteral("l_jdtx"), QStringLiteral("png")),
          kLeftCap, kTopCap),
      m_backgroundImageView(new StretchedImageView(m_backgroundImage, this)),
      m_foregroundImageView(new StretchedImageView(m_foregroundImage, this)) {
    setBackgroundColor(QColor());
    setUserInteractionEnabled(false);
    addSubview(m_backgroundImageView);
    addSubview(m_foregroundImageView);
    // Called directly so the children get frames from the initial frame before any layout pass.
    layoutSubviews();
}

void DLCustomProgressView::setAutoCenter(bool autoCenter) {
    m_autoCenter = autoCenter;
    setNeedsLayout();
}

void DLCustomProgressView::setProgress(float progress) {
    m_progress = std::clamp(progress, 0.0F, 1.0F);
    setNeedsLayout();
    // Lays out right away, so the bar width matches the new value before the next drawing.
    layoutIfNeeded();
}

void DLCustomProgressView::layoutSubviews() {
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    m_backgroundImageView->setFrame(
        QRectF(0, (h - m_backgroundBarHeight) / 2, w, m_backgroundBarHeight));
    // With bounds 100×20 and autoCenter, the bar starts at x = 10 and y = 7, and progress 0.5
    // makes it 40 wide. The track lies at y = 4.5, 100 wide.
    const qreal x0 = m_autoCenter ? (w - m_totalProgressWidth) / 2 : 0;
    m_foregroundImageView->setFrame(QRectF(x0, (h - m_foregroundBarHeight) / 2,
                                           qreal(m_progress) * m_totalProgressWidth,
                                           m_foregroundBarHeight));
}

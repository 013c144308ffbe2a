/*
 * Keeps a photo inside an inner view that fills this one and three shadow strips outside its right
 * edge, its bottom edge and the corner between them. The constructor builds all four views, lays
 * the strips out once and reconnects layoutShadows to frameChanged, so each later resize
 * recomputes them. The right and bottom strips are clipped to the part of the view that lies in
 * the window and are never longer than the window. image and setImage only pass through to the
 * inner view.
 */
#include "factory/editor/FacImageView.h"

#include "platform/ui/Window.h"
#include "shell/theme/PublicStyleManager.h"

using platform::ContentMode;
using platform::ImageView;
using platform::Window;

namespace {

// Returns an unparented strip; the caller must add it as a subview. Clipping keeps art placed by
// the Bottom or Right content mode inside the strip's frame.
ImageView* makeShadowStrip(const QString& picture, ContentMode mode) {
    auto* strip = new ImageView;
    strip->setImage(PublicStyleManager::sharedPublicStyleManager().getCommonImage(picture));
    strip->setContentMode(mode);
    strip->setClipsToBounds(true);
    return strip;
}

}  // namespace

FacImageView::FacImageView(const QRectF& frame, QObject* parent) : ImageView(frame, parent) {
    setContentMode(ContentMode::ScaleToFill);
    m_subImageView = new ImageView(QRectF(QPointF(0, 0), frame.size()));
    m_subImageView->setContentMode(ContentMode::ScaleToFill);
    addSubview(m_subImageView);
    m_rightShadowImageView =
        makeShadowStrip(QStringLiteral("right_shadow.png"), ContentMode::Bottom);
    addSubview(m_rightShadowImageView);
    m_bottomShadowImageView =
        makeShadowStrip(QStringLiteral("bottom_shadow.png"), ContentMode::Right);
    addSubview(m_bottomShadowImageView);
    m_cornerShadowImageView =
        makeShadowStrip(QStringLiteral("coner_shadow.png"), ContentMode::ScaleAspectFill);
    addSubview(m_cornerShadowImageView);

    // Run once here because no frameChanged fires for the starting frame; without it the strips
    // would keep empty frames until the first resize.
    layoutShadows();
    connect(this, &View::frameChanged, this, &FacImageView::layoutShadows);
}

QImage FacImageView::image() const {
    // A destroyed inner view yields an empty image, and setImage then does nothing.
    return m_subImageView ? m_subImageView->image() : QImage();
}

void FacImageView::setImage(const QImage& image) {
    if (m_subImageView) {
        m_subImageView->setImage(image);
    }
}

void FacImageView::layoutShadows() {
    // If any of the four views is gone, no strip is moved.
    if (!m_subImageView || !m_rightShadowImageView || !m_bottomShadowImageView ||
        !m_cornerShadowImageView) {
        return;
    }
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    // The inner view is refitted to the bounds first, so innerWidth and innerHeight equal w and h.
    m_subImageView->setFrame(QRectF(0, 0, w, h));
    const qreal innerWidth = m_subImageView->frame().width();
    const qreal innerHeight = m_subImageView->frame().height();

    // Positive when this view starts left of / above the window.
    const QPointF windowOrigin = convertPointFromView(QPointF(0, 0), nullptr);
    const qreal px = windowOrigin.x();
    const qreal py = windowOrigin.y();

    // Example: w = 800 and px = 200 give visibleWidth 600, over the window width, so the strip is
    // 320 wide from x = 200. With px = 900 visibleWidth is -100 and the width drops to 0. With px
    // <= 0 the strip starts at x = 1 and spans w.
    const qreal visibleWidth = w - px;
    qreal bottomX = px > 0 ? px : 1;
    qreal bottomWidth = px > 0 ? w - px : w;
    if (visibleWidth > Window::kScreenWidth) {
        bottomWidth = Window::kScreenWidth;
    } else if (visibleWidth <= 0) {
        bottomWidth = 0;
    }
    m_bottomShadowImageView->setFrame(QRectF(bottomX, innerHeight, bottomWidth, kShadowWidth));

    // The same rule as the bottom strip, applied to y and the window height.
    const qreal visibleHeight = h - py;
    qreal rightY = py > 0 ? py : 1;
    qreal rightHeight = py > 0 ? h - py : h;
    if (visibleHeight > Window::kScreenHeight) {
        rightHeight = Window::kScreenHeight;
    } else if (visibleHeight <= 0) {
        rightHeight = 0;
    }
    m_rightShadowImageView->setFrame(QRectF(innerWidth, rightY, kShadowWidth, rightHeight));

    // The corner square sits at (w, h) and is not clipped to the window.
    m_cornerShadowImageView->setFrame(QRectF(innerWidth, innerHeight, kShadowWidth, kShadowWidth));
}

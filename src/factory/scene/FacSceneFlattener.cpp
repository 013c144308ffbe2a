#include "factory/scene/FacSceneFlattener.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

#include "factory/scene/FacSceneView.h"
#include "platform/ui/ImageView.h"

using namespace platform;

namespace {

// The flattened photo is never drawn larger than this many pixels on a side.
constexpr qreal kMaximumFlattenedSide = 4096;

}  // namespace

QImage FacSceneFlattener::flatten(View* content, FacSceneView* sceneView) {
    ImageView* photo = sceneView ? sceneView->tapSubview() : nullptr;
    if (photo == nullptr || content == nullptr || photo->frame().width() <= 0) {
        return {};
    }
    const QRectF frame = content->frame();
    const QTransform turn = sceneView->viewTransform();
    const QRectF photoFrame = photo->frame();
    const QImage picture = photo->image();
    qreal a = picture.width() / photoFrame.width();
    const qreal longer = std::max(frame.width(), frame.height());
    const bool capped = a * longer > kMaximumFlattenedSide;
    if (capped) {
        a = kMaximumFlattenedSide / longer;
    }
    const QSize pixels(int(std::lround(a * frame.width())), int(std::lround(a * frame.height())));
    // The layer is laid out a times larger, drawn, and put back as it was.
    QRectF layer(0, 0, a * frame.width(), a * frame.height());
    QRectF photoInLayer(photoFrame.topLeft() * a, photoFrame.size() * a);
    if (!capped && turn.isIdentity() && picture.devicePixelRatio() == 1) {
        // Upright at its own density, the photo is drawn pixel for pixel: the layer a whole
        // number of pixels, the photo at its own size. Drawn unscaled under a mere translation,
        // the painter copies it from the whole pixel nearest to where it lies rather than
        // resampling it, so it moves by at most half a pixel of the layer.
        layer.setSize(QSizeF(pixels));
        photoInLayer.setSize(QSizeF(picture.size()));
    }
    content->setFrame(layer);
    sceneView->setViewTransform(QTransform());
    sceneView->setFrame(content->bounds());
    sceneView->setViewTransform(turn);
    photo->setFrame(photoInLayer);
    const QImage flattened = content->renderImage(pixels);
    content->setFrame(frame);
    sceneView->setViewTransform(QTransform());
    sceneView->setFrame(frame);
    sceneView->setViewTransform(turn);
    photo->setFrame(photoFrame);
    return flattened;
}

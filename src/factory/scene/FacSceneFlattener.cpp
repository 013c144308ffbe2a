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
    qreal a = photo->image().width() / photoFrame.width();
    const qreal longer = std::max(frame.width(), frame.height());
    if (a * longer > kMaximumFlattenedSide) {
        a = kMaximumFlattenedSide / longer;
    }
    // The layer is laid out a times larger, drawn, and put back as it was.
    content->setFrame(QRectF(0, 0, a * frame.width(), a * frame.height()));
    sceneView->setViewTransform(QTransform());
    sceneView->setFrame(content->bounds());
    sceneView->setViewTransform(turn);
    photo->setFrame(QRectF(photoFrame.topLeft() * a, photoFrame.size() * a));
    const QImage flattened = content->renderImage(
        QSize(int(std::lround(a * frame.width())), int(std::lround(a * frame.height()))));
    content->setFrame(frame);
    sceneView->setViewTransform(QTransform());
    sceneView->setFrame(frame);
    sceneView->setViewTransform(turn);
    photo->setFrame(photoFrame);
    return flattened;
}

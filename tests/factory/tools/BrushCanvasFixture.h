// A brush canvas on a small one-colour photo, driven without a screen: a data source with a
// fixed colour, width and blend mode, and strokes fed to the touch hooks as canvas points.
#pragma once

#include <QImage>

#include <memory>

#include "factory/tools/DrawingViewDataSource.h"
#include "factory/tools/FacDrawBaseView.h"
#include "platform/ui/ImageView.h"

namespace brushtest {

struct FixedSource : DrawingViewDataSource {
    QColor colour = Qt::red;
    float width = 10;
    int blend = 21;
    QColor drawingColorForView(FacDrawBaseView*) override { return colour; }
    float pencilWidthForView(FacDrawBaseView*) override { return width; }
    int blendModelForView(FacDrawBaseView*) override { return blend; }
};

// The photo is shown at (0, 0) of the canvas, `pointsPerPixel` points per pixel.
template <class Canvas>
std::unique_ptr<Canvas> makeCanvas(const QImage& photo, DrawingViewDataSource& source,
                                   qreal pointsPerPixel = 1) {
    auto canvas = std::make_unique<Canvas>(QRectF(0, 0, 320, 460));
    auto* picture =
        new platform::ImageView(QRectF(QPointF(0, 0), QSizeF(photo.size()) * pointsPerPixel));
    picture->setImage(photo);
    canvas->setDrawDataSource(&source);
    canvas->setSrcImage(photo);
    canvas->setDrawImage(photo);
    canvas->setTapSubview(picture);
    canvas->addSubview(picture);
    canvas->reloadData();
    return canvas;
}

// One finger down at `from`, moved to `to` in `steps` moves, lifted.
inline void stroke(FacDrawBaseView& canvas, const QPointF& from, const QPointF& to, int steps = 4) {
    const auto touch = [](const QPointF& p) { return TapTouchList{TapTouch{1, p, p, 1}}; };
    canvas.oneFingerTouchBeganWithEvent(touch(from), {});
    for (int i = 1; i <= steps; ++i) {
        canvas.oneFingerMoveWithEvent(touch(from + (to - from) * i / steps), {});
    }
    canvas.oneFingerTouchEndedWithEvent(touch(to), {});
}

inline QImage photoOf(QRgb colour, int width = 90, int height = 60) {
    QImage photo(width, height, QImage::Format_ARGB32_Premultiplied);
    photo.fill(colour);
    return photo;
}

}  // namespace brushtest

/*
 * Sets up the eye-zoom screen with its title, art, caption, factor 80 and slider range 0.1 to
 * 0.75, so the ring radius runs from 8 to 60 points; the canvas starts from the working rendition.
 */
#include "factory/beauty/FacZoomEyeViewController.h"

#include "shell/image/COImage.h"

FacZoomEyeViewController::FacZoomEyeViewController(QObject* parent)
    : FacWarpViewController(
          {QStringLiteral("ZoomEyeControllerTitle"), QStringLiteral("FacZoomEye/fa_yjfd_dx_btn"),
           QStringLiteral("FacZoomEye_zoomEyeBtn"), kSliderFactor, 0.1f, 0.75f},
          parent) {}

FacWarpView* FacZoomEyeViewController::makeCanvas(const QRectF& frame) {
    return new FacZoomEyeView(frame);
}

QImage FacZoomEyeViewController::canvasPicture() const {
    return image() ? image()->modifyImage() : QImage();
}

void FacZoomEyeViewController::saveCurrentImage() {
    FacZoomEyeView* canvas = zoomEyeView();
    const QImage shown = canvas ? canvas->shownImage() : QImage();
    // A missing canvas or a null picture leaves the stored rendition unchanged.
    if (image() && !shown.isNull()) {
        image()->setModifyImage(shown);
    }
}

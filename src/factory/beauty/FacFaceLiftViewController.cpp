/*
 * Configures the warp screen for the face lift, with a FacFaceLiftView canvas on the preview
 * picture. Apply shows the processing overlay and saves on a later event-loop turn; saving replays
 * the recorded strokes on the working rendition.
 */
#include "factory/beauty/FacFaceLiftViewController.h"

#include <QTimer>

#include "platform/core/Bundle.h"
#include "shell/image/COImage.h"
#include "shell/widgets/PubLoadingView.h"

FacFaceLiftViewController::FacFaceLiftViewController(QObject* parent)
    : FacWarpViewController(
          {QStringLiteral("FaceLiftControllerTitle"), QStringLiteral("FacFaceLift/fa_sljm_zr_btn"),
           QStringLiteral("FacFaceLift_faceLiftBtn"), kSliderFactor, 0.2f, 1.2f},
          parent) {}

FacWarpView* FacFaceLiftViewController::makeCanvas(const QRectF& frame) {
    return new FacFaceLiftView(frame);
}

QImage FacFaceLiftViewController::canvasPicture() const {
    return image() ? image()->previewImage() : QImage();
}

void FacFaceLiftViewController::applyButtonAction() {
    PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(
        platform::localizedString(QStringLiteral("PRECESSING_IMAGE_WARNING")));
    const QPointer<FacFaceLiftViewController> self(this);
    // The deferral lets the overlay appear before the slow replay runs; the QPointer skips the
    // save if the controller is gone by then.
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->saveAllImage();
        }
    });
}

void FacFaceLiftViewController::saveCurrentImage() {
    FacFaceLiftView* canvas = faceLiftView();
    if (!canvas || !image()) {
        return;
    }
    const QImage pushed = canvas->dealWithBigImage(image()->modifyImage());
    // A null replay result leaves the working rendition as it was.
    if (!pushed.isNull()) {
        image()->setModifyImage(pushed);
    }
}

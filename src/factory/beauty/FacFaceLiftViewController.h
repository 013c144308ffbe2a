// FacFaceLiftViewController: the face-lift tool. The user pushes parts of the photo with one
// finger (to slim a face) on the preview rendition (FacFaceLiftView); the slider sets the push's
// size (ring radius = value x 50, push radius twice that). Apply shows "PRECESSING_IMAGE_WARNING"
// first, then replays every push on the working rendition and stores it, adding one undo step.
// Leaving without Apply drops the pushes. Main thread only.
#pragma once

#include "factory/beauty/FacFaceLiftView.h"
#include "factory/beauty/FacWarpViewController.h"

class FacFaceLiftViewController : public FacWarpViewController {
    Q_OBJECT
public:
    static constexpr float kSliderFactor = 50;

    explicit FacFaceLiftViewController(QObject* parent = nullptr);

    FacFaceLiftView* faceLiftView() const { return qobject_cast<FacFaceLiftView*>(tapView()); }
    platform::Label* faceLiftBtnLabel() const { return modeButtonLabel(); }

    // The overlay says the picture is being processed; the replay follows on a zero-second
    // timer, so the overlay is drawn first.
    void applyButtonAction() override;
    // The pushes replayed on the working rendition, which becomes the result.
    void saveCurrentImage() override;

protected:
    FacWarpView* makeCanvas(const QRectF& frame) override;
    QImage canvasPicture() const override;
};

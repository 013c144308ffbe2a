// FacZoomEyeViewController: the eye-zoom tool. Each lift of a finger enlarges the round area under
// the ring (an eye) on the working rendition itself (FacZoomEyeView); the slider sets the ring's
// radius (value x 80). Apply stores what the canvas shows, adding one undo step. Leaving without
// Apply drops the bulges. Main thread only.
#pragma once

#include "factory/beauty/FacWarpViewController.h"
#include "factory/beauty/FacZoomEyeView.h"

class FacZoomEyeViewController : public FacWarpViewController {
    Q_OBJECT
public:
    static constexpr float kSliderFactor = 80;

    explicit FacZoomEyeViewController(QObject* parent = nullptr);

    FacZoomEyeView* zoomEyeView() const { return qobject_cast<FacZoomEyeView*>(tapView()); }
    platform::Label* zoomEyeBtnLabel() const { return modeButtonLabel(); }

    // The picture the canvas shows becomes the working rendition.
    void saveCurrentImage() override;

protected:
    FacWarpView* makeCanvas(const QRectF& frame) override;
    QImage canvasPicture() const override;
};

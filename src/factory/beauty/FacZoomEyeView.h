// FacZoomEyeView: the eye-zoom tool's canvas. In mode 1 every lift of a finger enlarges the round
// area under the ring (a bulge about the lift point, WarpKernels::bulgeStep) on the picture the
// photo view shows, which is the working rendition itself: what it shows is what Apply stores.
// The bulge's radius in picture pixels matches the ring on screen. Each bulge is committed at
// once, so a second one at the same place compounds. Moving the finger only moves the ring and
// the loupe. The delegate hears tapDetectingViewGotImageChanged when a touch begins in mode 1.
// Main thread only.
#pragma once

#include "factory/beauty/FacWarpView.h"
#include "factory/beauty/WarpBuffers.h"

class FacZoomEyeView : public FacWarpView {
    Q_OBJECT
public:
    static constexpr qreal kRingSide = 170;
    static constexpr float kRingRadius = 40;

    using FacWarpView::FacWarpView;

    // (Re)loads the picture from the photo view and turns bulge mode on.
    void reloadData() override;
    // One bulge about `centre` (picture pixels) into the work buffer.
    void warpImageDataRadiance(WarpPoint centre, int radius);

    void oneFingerTouchBeganWithEvent(const TapTouchList& touches,
                                      const TapTouchEvent& event) override;
    void oneFingerMoveWithEvent(const TapTouchList& touches, const TapTouchEvent& event) override;
    void oneFingerTouchEndedWithEvent(const TapTouchList& touches,
                                      const TapTouchEvent& event) override;

    float srcImageWidth() const { return m_buffers.width(); }
    float srcImageHeight() const { return m_buffers.height(); }

private:
    WarpBuffers m_buffers;
};

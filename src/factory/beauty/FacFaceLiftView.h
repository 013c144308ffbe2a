// FacFaceLiftView: the face-lift tool's canvas. In mode 1 one finger pushes the photo's content
// along its path (PushWarp) on the preview shown in the photo view; every finger step is kept in
// preview pixels (the stroke record), and Apply replays the record on the working rendition with
// every length scaled by the ratio of the widths (dealWithBigImage), so the saved picture gets
// the pushes the preview showed. The push radius is twice the ring's radius, in preview pixels
// at any zoom.
//
// Slot 0 is the preview's pair of buffers, slot 1 the full-size pair of the replay; after a
// replay the preview's buffers are gone and pushes do nothing until the next reload. The
// delegate hears tapDetectingViewGotImageChanged when a push touch begins. Main thread only.
#pragma once

#include <QList>

#include <array>

#include "factory/beauty/FacWarpView.h"
#include "factory/beauty/FaceLiftDrawPointDO.h"
#include "factory/beauty/PushWarp.h"

class FacFaceLiftView : public FacWarpView {
    Q_OBJECT
public:
    static constexpr qreal kRingSide = 110;
    static constexpr float kRingRadius = 25;

    using FacWarpView::FacWarpView;

    // (Re)loads slot 0 from the shown picture, empties the record and turns push mode on.
    void reloadData() override;
    // The record replayed on `image` (the working rendition); `image` itself when the record is
    // empty. The replay's progress goes to the loading overlay's user-defaults values.
    QImage dealWithBigImage(const QImage& image);

    // One push step on slot 0 and on slot 1.
    void warpImageDataNextPositionRadiance(WarpPoint last, WarpPoint current, int radius);
    void warpSrcImageDataNextPositionRadiance(WarpPoint last, WarpPoint current, int radius);

    void oneFingerTouchBeganWithEvent(const TapTouchList& touches,
                                      const TapTouchEvent& event) override;
    void oneFingerMoveWithEvent(const TapTouchList& touches, const TapTouchEvent& event) override;
    void oneFingerTouchEndedWithEvent(const TapTouchList& touches,
                                      const TapTouchEvent& event) override;
    // A push ends, and its loupe fades, once no finger is left, whichever way they went.
    void touchesEnded(const platform::TouchList& touches) override;
    // A cancelled push ends as a lift would, so the next touch starts a push of its own.
    void touchesCancelled(const platform::TouchList& touches) override;

    const QList<FaceLiftDrawPointDO>& pointsArray() const { return m_pointsArray; }
    WarpPoint startPoint() const { return m_slots[0].startPoint(); }
    float srcImageWidth(int slot) const { return m_srcImageWidth[size_t(slot)]; }
    float srcImageHeight(int slot) const { return m_srcImageHeight[size_t(slot)]; }

private:
    void endPush();

    std::array<PushWarp, 2> m_slots;
    std::array<float, 2> m_srcImageWidth{};
    std::array<float, 2> m_srcImageHeight{};
    QList<FaceLiftDrawPointDO> m_pointsArray;
    // A push touch is down.
    bool m_pushing = false;
};

// FacCutImageView: the crop tool's canvas. Its picture view (tapSubview, the screen's photo view)
// shows the picture being cut; over it lies the crop frame's view, to which the canvas hands every
// one-finger touch, while two fingers zoom and move the picture under the unchanged frame. Cut
// replaces the shown picture with the part under the frame, shown at the scale its pixels had;
// cuts compound, and reset brings back the picture and frame the screen opened with.
// Main thread only.
#pragma once

#include <QImage>
#include <QPointer>

#include "factory/editor/TapDetectingView.h"
#include "factory/tools/FacCutFrameView.h"

class FacCutImageView : public TapDetectingView {
    Q_OBJECT
public:
    // Pictures narrower or lower than this cannot be cut further.
    static constexpr int kLeastCutSide = 10;

    explicit FacCutImageView(const QRectF& frame = {}, QObject* parent = nullptr);

    // Makes the frame view over the canvas and remembers the picture and its place as the
    // opening state.
    void reloadData() override;
    // The opening picture in its opening place, the frame in its opening state.
    void reset();
    // Cuts the shown picture; false, and nothing changes, when the frame holds no pixel of it.
    bool cutImage();
    bool canCutImage() const;

    void setClipFrameType(int type);
    void resetClipPointsWithProportion(int index);
    void setShowGrid(bool show);
    void showFrameMaskView();
    void hideFrameMaskView();

    QRectF srcSubViewRect() const { return m_srcSubViewRect; }
    void setSrcSubViewRect(const QRectF& rect) { m_srcSubViewRect = rect; }
    QImage srcImage() const { return m_srcImage; }
    FacCutFrameView* frameView() const { return m_frameView; }
    // The picture shown now.
    QImage shownImage() const;

    void oneFingerTouchBeganWithEvent(const TapTouchList& touches,
                                      const TapTouchEvent& event) override;
    void oneFingerMoveWithEvent(const TapTouchList& touches, const TapTouchEvent& event) override;
    void oneFingerTouchEndedWithEvent(const TapTouchList& touches,
                                      const TapTouchEvent& event) override;
    void twoFingersMoveWithEvent(const TapTouchList& touches, const TapTouchEvent& event) override;
    void zoomAndMoveWithMiddlePointWithTimes(const QPointF& middlePoint, double times) override;

private:
    bool frameShown() const;
    void showImage(const QImage& image);
    void matchFrameToPicture();

    QPointer<FacCutFrameView> m_frameView;
    QImage m_srcImage;
    QRectF m_srcSubViewRect;
};

// FacWarpView: what the two warp canvases share (the face-lift push, FacFaceLiftView, and the
// eye-zoom bulge, FacZoomEyeView): the photo view they warp (tapSubview), the finger ring whose
// radius sets the warp's size, the loupe (MagnifierView) that shows what the finger hides, and
// the two modes: 0 pans and zooms the photo as the touch base does, 1 warps with one finger while
// two fingers still pinch. A double tap zooms only in mode 0. Main thread only.
#pragma once

#include <QImage>
#include <QPointer>

#include "factory/beauty/MagnifierView.h"
#include "factory/beauty/WarpKernels.h"
#include "factory/editor/TapDetectingView.h"
#include "factory/tools/FingerCircleView.h"
#include "platform/ui/ImageView.h"

class FacWarpView : public TapDetectingView {
    Q_OBJECT
public:
    enum OperationType { kZoom = 0, kWarp = 1 };
    static constexpr double kGrowSeconds = 0.15;
    static constexpr qreal kGrowScale = 1.2;
    static constexpr double kLoupeFadeSeconds = 0.2;

    explicit FacWarpView(const QRectF& frame = {}, QObject* parent = nullptr);

    int operationType() const { return m_operationType; }
    // Mode 0 hides the ring, 1 shows it growing; other values are only kept.
    void switchOperationType(int type);
    void setFingerRadius(float radius);
    void showFingerCircle(bool show);
    // The second half of the ring's grow: back to its own size.
    void growAnimationDidStop();
    void hideMagnifierView();
    void handleDoubleTap() override;

    MagnifierView* magnifierView() const { return m_magnifierView; }
    FingerCircleView* fingerCircle() const { return m_fingerCircle; }
    // The picture the photo view shows.
    QImage shownImage() const;
    void showImage(const QImage& image);

protected:
    // Makes the loupe and the ring once, puts the loupe in front, hidden, and the ring over the
    // photo's centre.
    void prepareLoupeAndRing(qreal ringSide, float ringRadius);
    // The loupe shows the ring's square about `point` (canvas coordinates).
    void magnifyAround(const QPointF& point);
    // A warp touch began at `point`: the loupe shows it and the ring moves there.
    void showLoupeAt(const QPointF& point);
    void fadeLoupe();
    // View points per picture pixel, for a picture `pixelWidth` wide; 0 without a photo view.
    float pointsPerPixel(float pixelWidth) const;
    // A canvas point in the pixels of a picture shown at `pointsPerPixel`.
    WarpPoint imagePoint(const QPointF& canvasPoint, float pointsPerPixel) const;

private:
    QPointer<MagnifierView> m_magnifierView;
    QPointer<FingerCircleView> m_fingerCircle;
    int m_operationType = kZoom;
};

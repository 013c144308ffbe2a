// FacCutFrameView: the crop frame on screen. A transparent view as large as the crop canvas that
// draws its FacCutImageViewFrame: the darkened picture outside the frame, the outline, the corner,
// side and turn handles (the one being dragged drawn larger), the frame's size in picture pixels,
// its turn in degrees and the thirds grid. It takes no touches itself: the canvas hands them to
// the frame and asks for a redraw. Main thread only.
#pragma once

#include "factory/tools/FacCutImageViewFrame.h"
#include "platform/ui/View.h"

class FacCutFrameView : public platform::View {
    Q_OBJECT
public:
    explicit FacCutFrameView(const QRectF& frame, QObject* parent = nullptr);

    FacCutImageViewFrame& clipFrame() { return m_frame; }
    const FacCutImageViewFrame& clipFrame() const { return m_frame; }

    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    void drawMask(QPainter& painter) const;
    void drawTexts(QPainter& painter) const;
    void drawBoarderLineAndPoints(QPainter& painter) const;
    void drawGrid(QPainter& painter) const;
    // The frame's shape in screen coordinates: its quadrilateral or its turned ellipse.
    QPainterPath shapePath() const;

    FacCutImageViewFrame m_frame;
};

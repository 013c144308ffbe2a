// FacCutFrameView: the crop frame on screen. A transparent view as large as the crop canvas that
// draws its FacCutImageViewFrame: the darkened picture outside the frame, the outline, the corner,
// side and turn handles (the one being dragged drawn larger), the frame's size in picture pixels,
// its turn in degrees and the thirds grid. It takes no touches itself: the canvas hands them to
// the frame and asks for a redraw. Main thread only.
//
// The two texts stand centred about the frame's centre dot, the size above it and the turn below
// it, turned with the frame, in the tool's white label colour with a dark shadow: there no
// handle hides them and they hide no handle, even while one is dragged large.
#pragma once

#include <QFont>
#include <QPolygonF>

#include "factory/tools/FacCutImageViewFrame.h"
#include "platform/ui/View.h"

class FacCutFrameView : public platform::View {
    Q_OBJECT
public:
    enum class FrameText { Size, Angle };

    explicit FacCutFrameView(const QRectF& frame, QObject* parent = nullptr);

    // The texts' font: the system face at the height the 12-point system font gives a line.
    static QFont textFont();
    // Where a text is drawn (with its shadow), in the view's coordinates.
    QPolygonF textOutline(FrameText text) const;

    FacCutImageViewFrame& clipFrame() { return m_frame; }
    const FacCutImageViewFrame& clipFrame() const { return m_frame; }

    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    void drawMask(QPainter& painter) const;
    void drawTexts(QPainter& painter) const;
    void drawBoarderLineAndPoints(QPainter& painter) const;
    void drawGrid(QPainter& painter) const;
    // From the top-left corner's text coordinates (turned with the frame) to the view's.
    QTransform textTransform() const;
    QString textOf(FrameText text) const;
    // The frame's shape in screen coordinates: its quadrilateral or its turned ellipse.
    QPainterPath shapePath() const;

    FacCutImageViewFrame m_frame;
};

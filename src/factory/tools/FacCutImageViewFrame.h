// FacCutImageViewFrame: the crop tool's frame as plain geometry, apart from any view. It holds one
// frame (a rectangle, or the ellipse inscribed in it) with a centre, a width, a height and a turn
// over a canvas of a given size, turns one-finger drags into moves, side and corner resizes and
// turns (with an optional fixed ratio of width to height), and cuts the picture under the frame.
// FacCutFrameView draws it; FacCutImageView feeds it the canvas's touches.
//
// Coordinates: every stored point is in the canvas's coordinates with y measured upward from the
// canvas's bottom (y = canvas height - screen y); touches arrive in screen coordinates and are
// converted. A positive turn is counter-clockwise on screen. "Bottom", "top", "left" and "right"
// name the sides as seen while the frame is unturned; they turn with it. The frame's own axes: u
// along the bottom side towards the right, v towards the top.
//
// A side never comes nearer than kMinimumSide to the opposite one by a drag: an inward drag,
// however fast, stops the side there within the same move, so the frame never turns inside out.
//
// Cuts: kx and ky are the picture's pixels per canvas point (picture size / backGroundRect size),
// so the frame always maps to the pixels shown under it. A cut is a new, upright picture of the
// part under the frame, trimmed to the picture; corners the turned picture does not cover and,
// for the ellipse, everything outside it are transparent. A frame whose trimmed width or height
// is below one pixel cuts nothing (a null picture). Main thread only; cheap to copy.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>

class FacCutImageViewFrame {
public:
    // The regions' and handles' half depth around a side or corner.
    static constexpr float kHandleReach = 18;
    // Least width and height a drag leaves.
    static constexpr float kMinimumSide = 72;

    enum ClipFrameType { kRectangle = 0, kEllipse = 2 };
    // Drag states (currentState).
    enum State {
        kIdle = 0,
        kMove = 1,
        kBottomSide = 2,
        kTopSide = 3,
        kLeftSide = 4,
        kRightSide = 5,
        kTurn = 6,
        kOutside = 7,
        kBottomLeft = 8,
        kBottomRight = 9,
        kTopLeft = 10,
        kTopRight = 11,
    };
    // Proportion indexes of resetClipPointsWithProportion: 0..6 fixed ratios, then these two.
    static constexpr int kProportionNow = 7;
    static constexpr int kProportionFree = 8;

    using Quad = std::array<QPointF, 4>;

    // Frame in its opening state over a canvas of `viewSize` points.
    explicit FacCutImageViewFrame(const QSizeF& viewSize = {});

    // Half the canvas's width and height, centred, cut down to the shown picture (backGroundRect)
    // where it would reach past it; unturned, free, grid on.
    void initialize();
    // Lays the frame out unturned about `centre` with `size`, then turns it by the present turn.
    void initClipPointsBsize(const QPointF& centre, const QSizeF& size);
    // Measures w and h from the corners, rebuilds the regions and the centre.
    void updateClipPoints();
    void updateClipPointsWithCenter(const QPointF& point);
    // Side moves by `a` points: bottom outward, top inward, left inward, right outward.
    void scaleUp(float a);
    void scaleDown(float a);
    void scaleLeft(float a);
    void scaleRight(float a);
    // Ratio and lock by index, keeping the area, the centre and the turn.
    void resetClipPointsWithProportion(int index);
    void setClipFrameType(int type) { m_currentClipFrameType = type; }
    // Adds `degrees` to the turn, turning the frame about its centre.
    void clipRotate(float degrees);

    // One touch, in the canvas's (screen) coordinates.
    void touchBegan(const QPointF& screenPoint);
    void touchMoved(const QPointF& screenPoint);
    void touchEnded();

    // Cut operations on `picture`, the picture shown under the frame.
    [[nodiscard]] QSizeF getCurrentBounds(const QImage& picture) const;
    [[nodiscard]] QImage ClipImage(const QImage& picture) const;
    [[nodiscard]] QImage cutRectImage(const QImage& picture) const;
    [[nodiscard]] QImage cutArcImage(const QImage& picture) const;

    // State.
    QSizeF viewSize() const { return m_viewSize; }
    bool showGrid() const { return m_showGrid; }
    void setShowGrid(bool show) { m_showGrid = show; }
    QRectF backGroundRect() const { return m_backGroundRect; }
    void setBackGroundRect(const QRectF& rect) { m_backGroundRect = rect; }
    QSizeF backGroundImageSize() const { return m_backGroundImageSize; }
    void setBackGroundImageSize(const QSizeF& size) { m_backGroundImageSize = size; }
    QPointF centerPoint() const { return m_centerPoint; }
    // The centre in screen coordinates.
    QPointF screenCenter() const { return toScreen(m_centerPoint); }
    float clipFrameWidth() const { return m_clipFrameWidth; }
    float clipFrameHeight() const { return m_clipFrameHeight; }
    float clipFrameAngle() const { return m_clipFrameAngle; }
    float getCurrentFrameAngle() const { return m_clipFrameAngle; }
    QPointF getCurrentStartPoint() const { return m_cornerPoint[0]; }
    int currentState() const { return m_currentState; }
    int currentRotateCDirect() const { return m_currentRotateCDirect; }
    float whproportion() const { return m_whproportion; }
    bool lockProportion() const { return m_lockProportion; }
    int currentClipFrameType() const { return m_currentClipFrameType; }
    // Corners bottom-left, bottom-right, top-right, top-left; handles beyond top, bottom, left,
    // right; all in upward-y coordinates.
    const Quad& cornerPoint() const { return m_cornerPoint; }
    const std::array<Quad, 4>& rotateClipFramePoints() const { return m_rotateClipFramePoints; }
    const Quad& outerClipFramePoints() const { return m_outer; }

    // What the frame view writes: the frame's size in picture pixels ("%dx%d") and its turn in
    // whole degrees (0..359 for one revolution; not reduced beyond it).
    QString sizeText() const;
    QString angleText() const;

    QPointF toScreen(const QPointF& upward) const { return {upward.x(), height() - upward.y()}; }
    QPointF fromScreen(const QPointF& screen) const { return {screen.x(), height() - screen.y()}; }

private:
    struct CutPlan;
    qreal height() const { return m_viewSize.height(); }
    // A frame-axes offset (u, v) from the centre, turned with the frame.
    QPointF axisOffset(qreal u, qreal v) const;
    void moveAll(const QPointF& by);
    void turnAllBy(float angle);
    void recordDragStart(const QPointF& f);
    void resizeBy(const QPointF& f);
    float measuredWidth() const;
    float measuredHeight() const;
    float polarAngleOf(const QPointF& f) const;
    CutPlan planCut(const QImage& picture) const;
    QImage drawCut(const QImage& picture, const CutPlan& plan, bool ellipse) const;

    QSizeF m_viewSize;
    bool m_showGrid = true;
    Quad m_outer{}, m_center{}, m_up{}, m_down{}, m_left{}, m_right{};
    Quad m_leftUp{}, m_rightUp{}, m_leftDown{}, m_rightDown{};
    std::array<Quad, 4> m_rotateClipFramePoints{};
    std::array<Quad, 4> m_pointL{};  // rows by v (row 0 the bottom), columns by u
    Quad m_cornerPoint{};
    QPointF m_startFingerPoint;
    QPointF m_centerPoint;
    QRectF m_backGroundRect;
    QSizeF m_backGroundImageSize;
    float m_clipStartAngleOffset = 0;
    float m_clipCenterStartOffsetX = 0;
    float m_clipCenterStartOffsetY = 0;
    float m_clipFrameAngle = 0;
    float m_clipFrameWidth = 0;
    float m_clipFrameHeight = 0;
    int m_currentState = kIdle;
    int m_currentRotateCDirect = -1;
    float m_whproportion = 1;
    bool m_lockProportion = false;
    int m_currentClipFrameType = kRectangle;
};

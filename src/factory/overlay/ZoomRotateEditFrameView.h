// ZoomRotateEditFrameView: the handles drawn around an overlay element, always the size of its
// wrapper's bounds. The element sits 54 points in from every side; the band around it holds the
// stretch knobs at three corners, the delete knob at the top-left corner and a rotate knob beyond
// each side. The hit check names the handle under a point in this view's own coordinates and
// enlarges that knob while the finger is on it. Main thread only.
#pragma once

#include <array>

#include "platform/ui/View.h"

class ZoomRotateEditFrameView : public platform::View {
    Q_OBJECT
public:
    // Hit codes, which are also the drag a touch starts.
    enum EditType {
        kEditNone = 0,
        kEditMove = 1,
        kEditStretchTopRight = 7,
        kEditStretchBottomLeft = 8,
        kEditStretchBottomRight = 9,
        kEditRotate = 10,
        kEditDelete = 11,
    };
    static constexpr qreal kMargin = 54;
    static constexpr qreal kKnobSquare = 36;
    static constexpr int kCornerRadius = 5;
    static constexpr int kRotateRadius = 5;
    static constexpr int kDeleteRadius = 14;
    static constexpr int kCornerHighlightRadius = 17;
    static constexpr int kRotateHighlightRadius = 16;
    static constexpr int kDeleteHighlightRadius = 20;

    explicit ZoomRotateEditFrameView(const QRectF& frame, QObject* parent = nullptr);

    void resetFrame(const QRectF& frame);
    int getZoomRotateEditTypeWithCurPoint(const QPointF& point);
    // While a delete drag is under way only the delete knob reacts.
    int getDeletingZoomRotateEditTypeWithCurPoint(const QPointF& point);
    void touchEnd();
    QRectF getClipBounds() const;

    const std::array<QPointF, 4>& cornerPoint() const { return m_cornerPoint; }
    const std::array<QRectF, 4>& cornerPointBoundsRect() const { return m_cornerPointBoundsRect; }
    const std::array<int, 4>& cornerRadius() const { return m_cornerRadius; }
    const std::array<QPointF, 4>& middlePoint() const { return m_middlePoint; }
    const std::array<QPointF, 4>& rotatePoint() const { return m_rotatePoint; }
    const std::array<int, 4>& rotateRadius() const { return m_rotateRadius; }
    QPointF deletePoint() const { return m_deletePoint; }
    int deleteRadius() const { return m_deleteRadius; }
    QRectF centerRect() const { return m_centerRect; }

    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    void clearRadius();
    void initCornerPoints();
    static void drawBlackWhiteLine(QPainter& painter, const QPointF& from, const QPointF& to);

    std::array<QPointF, 4> m_cornerPoint;
    std::array<QRectF, 4> m_cornerPointBoundsRect;
    std::array<int, 4> m_cornerRadius{};
    std::array<QPointF, 4> m_middlePoint;
    std::array<QRectF, 4> m_middlePointBoundsRect;
    std::array<QPointF, 4> m_rotatePoint;
    std::array<QRectF, 4> m_rotatePointBoundsRect;
    std::array<int, 4> m_rotateRadius{};
    QPointF m_deletePoint;
    QRectF m_deletePointBoundsRect;
    int m_deleteRadius = kDeleteRadius;
    QRectF m_centerRect;
};

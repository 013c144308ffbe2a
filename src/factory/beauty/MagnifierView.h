// MagnifierView: the loupe of the warp tools: a small bordered window near the top of the screen
// that shows, at scale 1, the part of the photo under the finger (which the finger hides). It
// moves to the other side of the screen whenever it would cover the touched area, and never moves
// vertically. The canvas that owns it adds it as a subview and names itself the view to show; it
// shows and hides the loupe through its alpha.
//
// Drawing renders the magnified view, which holds the loupe itself: there the loupe shows what it
// showed last. Main thread only.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>

#include <optional>

#include "platform/ui/View.h"

class MagnifierView : public platform::View {
    Q_OBJECT
public:
    static constexpr QRectF kFrame{0, 44, 100, 150};
    static constexpr qreal kBorderWidth = 3;
    static constexpr double kMoveSeconds = 0.2;

    // Always at kFrame, whatever the caller would ask for.
    explicit MagnifierView(QObject* parent = nullptr);

    platform::View* viewToMagnify() const { return m_viewToMagnify; }
    void setViewToMagnify(platform::View* view) { m_viewToMagnify = view; }

    // The touched area in the magnified view's coordinates; the loupe moves out of its way.
    void setTouchRect(const QRectF& rect);
    QRectF touchRect() const { return m_touchRect; }
    QPointF touchCenterPoint() const { return m_touchCenterPoint; }

    // Where a loupe at `frame` goes for the touched area `touchRect` on a screen `screenWidth`
    // wide, the magnified view's frame starting at `magnifiedX`: the new x, or nullopt when it
    // stays where it is.
    static std::optional<qreal> xAvoidingTouch(const QRectF& frame, const QRectF& touchRect,
                                               qreal screenWidth, qreal magnifiedX);

    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    qreal screenWidth() const;

    QPointer<platform::View> m_viewToMagnify;
    QRectF m_touchRect;
    QPointF m_touchCenterPoint;
    // The last contents, shown where the magnified view's rendering reaches the loupe itself.
    QImage m_contents;
    bool m_rendering = false;
};

// MapPinView: a draggable pin on a MapView. The user lifts it with a touch, moves it and drops
// it; on the drop its annotation takes the coordinate under the pin's point and
// MapAnnotation::kCoordinateDidChangeNotification is posted. The pin's point is the bottom centre
// of the view. Shows the annotation's title and subtitle in a small callout above the pin, kept
// inside the map. Main thread only.
#pragma once

#include <QPointer>

#include "platform/ui/View.h"

namespace platform {

class MapAnnotation;

class MapPinView : public View {
    Q_OBJECT
public:
    static constexpr qreal kWidth = 24;
    static constexpr qreal kHeight = 36;

    explicit MapPinView(MapAnnotation* annotation, const QString& reuseIdentifier = {},
                        QObject* parent = nullptr);

    MapAnnotation* annotation() const { return m_annotation; }
    void setAnnotation(MapAnnotation* annotation) { m_annotation = annotation; }
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    bool isDraggable() const { return m_draggable; }
    void setDraggable(bool draggable) { m_draggable = draggable; }
    bool isLifted() const { return m_lifted; }

    QRectF boundingRect() const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;

private:
    // Where the callout goes, in the pin's points.
    QRectF calloutRect() const;

    QPointer<MapAnnotation> m_annotation;
    QString m_reuseIdentifier;
    bool m_draggable = true;
    bool m_lifted = false;
    QPointF m_grab;  // where the touch holds the pin, in the pin's points
};

}  // namespace platform

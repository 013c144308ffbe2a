// MapView: the desktop's stand-in for the phone's map view. It draws a coordinate grid of the
// region it shows (lines of latitude and longitude at round steps, labelled in degrees) on a
// plain chart background, pans under one finger, and shows one pin view per annotation at the
// annotation's coordinate. The projection is equirectangular over the region: x follows the
// longitude, y the latitude (north up).
//
// Pin views come from the delegate (mapViewViewForAnnotation) or are plain MapPinViews; views
// given back by removeAnnotation are kept for dequeueReusableAnnotationViewWithIdentifier.
// Main thread only.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>

#include "platform/core/DelegatePointer.h"
#include "platform/services/LocationManager.h"
#include "platform/services/MapAnnotation.h"
#include "platform/ui/View.h"

namespace platform {

class MapPinView;
class MapView;

struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // The pin view for an annotation; nullptr gives a plain pin.
    virtual MapPinView* mapViewViewForAnnotation(MapView* mapView, MapAnnotation* annotation) {
        return nullptr;
    }
};

class MapView : public View {
    Q_OBJECT
public:
    // The whole world at first; a region never spans more.
    static constexpr CoordinateSpan kWorldSpan{180, 360};

    explicit MapView(const QRectF& frame = {}, QObject* parent = nullptr);
    ~MapView() override;

    MapViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(MapViewDelegate* delegate) { m_delegate.reset(delegate); }

    LocationCoordinate2D centerCoordinate() const { return m_center; }
    CoordinateSpan span() const { return m_span; }
    // Shows the region centred on `center` (latitude kept within ±90, longitude wrapped).
    void setRegionAnimated(const LocationCoordinate2D& center, const CoordinateSpan& span,
                           bool animated);

    // Annotations are not owned; a destroyed one leaves the map.
    QList<MapAnnotation*> annotations() const;
    void addAnnotation(MapAnnotation* annotation);
    void removeAnnotation(MapAnnotation* annotation);
    MapPinView* viewForAnnotation(MapAnnotation* annotation) const;
    MapPinView* dequeueReusableAnnotationViewWithIdentifier(const QString& identifier);

    // The projection between the view's points and coordinates.
    QPointF pointForCoordinate(const LocationCoordinate2D& coordinate) const;
    LocationCoordinate2D coordinateForPoint(const QPointF& point) const;

    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;

private:
    void placePins();
    void forget(MapAnnotation* annotation);

    DelegatePointer<MapViewDelegate> m_delegate;
    LocationCoordinate2D m_center;
    CoordinateSpan m_span = kWorldSpan;
    QList<QPointer<MapAnnotation>> m_annotations;
    QHash<MapAnnotation*, QPointer<MapPinView>> m_pinViews;
    QList<QPointer<MapPinView>> m_reusablePins;
    std::optional<QPointF> m_panFrom;
};

}  // namespace platform

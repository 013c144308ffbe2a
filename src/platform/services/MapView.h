// MapView: a map of the region it shows, panned under one finger, with one pin view per
// annotation at the annotation's coordinate. The projection is Web Mercator, the one of the map
// tiles (north up). Tiles come from the tile server of MapTileLoader (asked for on the first
// drawing, never at start-up), scaled from the nearest whole zoom, with the server's attribution
// in the bottom right corner. Under them, and wherever a tile is missing, a coordinate grid is
// drawn (lines of latitude and longitude at round steps, labelled in degrees); while the tile
// server cannot be reached a short note says the map is offline.
//
// The region's span sets the zoom: the largest at which the whole span shows.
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
class MapTileLoader;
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

    static constexpr char kOfflineNote[] = "Offline: no map";

    LocationCoordinate2D centerCoordinate() const { return m_center; }
    // The span last asked for.
    CoordinateSpan span() const { return m_span; }
    // The zoom the region shows at, and the whole zoom of the tiles drawn for it.
    double zoom() const;
    int tileZoom() const;
    // The tiles' source; made on the first drawing.
    MapTileLoader* tileLoader() const { return m_tiles; }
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
    void drawGrid(QPainter& painter);
    // False when some tile in view is still missing.
    bool drawTiles(QPainter& painter);
    void drawNote(QPainter& painter, const QString& text, Qt::Alignment corner);
    void forget(MapAnnotation* annotation);

    DelegatePointer<MapViewDelegate> m_delegate;
    LocationCoordinate2D m_center;
    CoordinateSpan m_span = kWorldSpan;
    QList<QPointer<MapAnnotation>> m_annotations;
    QHash<MapAnnotation*, QPointer<MapPinView>> m_pinViews;
    QList<QPointer<MapPinView>> m_reusablePins;
    std::optional<QPointF> m_panFrom;
    MapTileLoader* m_tiles = nullptr;
};

}  // namespace platform

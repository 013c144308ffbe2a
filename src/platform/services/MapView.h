// MapView: a map of the region it shows, with one pin view per annotation at the annotation's
// coordinate. One finger pans it (the point under the finger stays under it); two fingers pinch
// it (the desktop's stand-ins included), zooming about their middle; a double tap zooms in one
// level about the tap. The projection is Web Mercator, the one of the map
// tiles (north up). Tiles come from the tile server of MapTileLoader (asked for on the first
// drawing, never at start-up), scaled from the nearest whole zoom, with the server's attribution
// in the bottom right corner while any tile is drawn. Under them, and wherever a tile is missing,
// a coordinate grid is drawn (lines of latitude and longitude at round steps, labelled in degrees,
// the labels clear of the attribution); while a tile is missing and no tile comes from the tile
// server (MapTileLoader::isOffline) a short note says the map is offline.
//
// The region's span sets the zoom: the largest at which the whole span shows. Gestures and
// setCenterCoordinateAtZoom set the zoom itself, from 0 (the world) to webmercator::kMaxZoom.
//
// Pin views come from the delegate (mapViewViewForAnnotation) or are plain MapPinViews; views
// given back by removeAnnotation are kept for dequeueReusableAnnotationViewWithIdentifier.
// Main thread only.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QString>

#include <optional>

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

    // Street level: the streets of a town and their names.
    static constexpr double kStreetZoom = 16;

    LocationCoordinate2D centerCoordinate() const { return m_center; }
    // The span last asked for, or after a gesture the one shown: a region of this span about
    // the centre keeps the zoom.
    CoordinateSpan span() const;
    // The zoom the region shows at, and the whole zoom of the tiles drawn for it.
    double zoom() const;
    int tileZoom() const;
    // The tiles' source; made on the first drawing.
    MapTileLoader* tileLoader() const { return m_tiles; }
    // Shows the region centred on `center` (latitude kept within ±90, longitude wrapped).
    void setRegionAnimated(const LocationCoordinate2D& center, const CoordinateSpan& span,
                           bool animated);
    // Shows `center` at `zoom` (kept within 0 and the tiles' largest zoom).
    void setCenterCoordinateAtZoom(const LocationCoordinate2D& center, double zoom);

    // A line of the coordinate grid: a latitude (across) or a longitude (down) at `position`
    // (the view's y or x), labelled with its degrees.
    struct GridLine {
        bool latitude = true;
        double degrees = 0;
        qreal position = 0;
        QString label;
    };
    QList<GridLine> gridLines() const;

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
    void touchesCancelled(const TouchList& touches) override;

private:
    struct Finger {
        QPointF start;
        QPointF at;
    };
    // The coordinate under `from` goes to `to`, and the zoom changes by `levels`.
    void moveAndZoom(const QPointF& from, const QPointF& to, double levels);
    // The zoom that shows the asked span at the view's size.
    double spanZoom() const;
    void placePins();
    void drawGridLines(QPainter& painter);
    // The labels of the grid lines; a label that would fall in `keepClearOf` goes above it.
    void drawGridLabels(QPainter& painter, const QRectF& keepClearOf);
    struct TilesDrawn {
        QRegion drawn;         // the pixels the tiles cover
        bool complete = true;  // false when some tile in view is still missing
    };
    TilesDrawn drawTiles(QPainter& painter);
    // The box of a note in a corner of the view (sets the note's font).
    QRectF noteBox(QPainter& painter, const QString& text, Qt::Alignment corner) const;
    void drawNote(QPainter& painter, const QString& text, Qt::Alignment corner);
    void forget(MapAnnotation* annotation);

    DelegatePointer<MapViewDelegate> m_delegate;
    LocationCoordinate2D m_center;
    CoordinateSpan m_span = kWorldSpan;
    // Set by gestures; otherwise the span decides.
    std::optional<double> m_zoom;
    QList<QPointer<MapAnnotation>> m_annotations;
    QHash<MapAnnotation*, QPointer<MapPinView>> m_pinViews;
    QList<QPointer<MapPinView>> m_reusablePins;
    QHash<int, Finger> m_fingers;  // in the view's points, by touch
    MapTileLoader* m_tiles = nullptr;
};

}  // namespace platform

/*
 * Draws a Web Mercator map: a coordinate grid, the tiles MapTileLoader supplies at the nearest
 * whole zoom and scaled to the exact one, the attribution and an offline note. It also places one
 * pin view per annotation at its projected point. The view's state is a centre, an asked span and
 * an optional zoom. zoom() takes the set zoom when gestures or setCenterCoordinateAtZoom gave one
 * and otherwise derives it from the span, and every projection, pin frame and grid line goes
 * through it. Each change of region ends with placePins() and update(), so pins and drawing
 * follow. Touches are tracked by id in m_fingers and turned into moveAndZoom calls, which keep one
 * coordinate under a chosen point while the zoom changes.
 */
#include "platform/services/MapView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

#include "platform/services/MapAnnotation.h"
#include "platform/services/MapPinView.h"
#include "platform/services/MapTileLoader.h"
#include "platform/services/WebMercator.h"
#include "platform/ui/Font.h"
#include "platform/ui/TouchDispatcher.h"

namespace platform {

namespace {

// The view's background, which shows wherever neither a tile nor a grid line covers it.
const QColor kSeaColor(0xd8, 0xe6, 0xe2);
const QColor kLineColor(0x7a, 0x95, 0x90, 120);
const QColor kEquatorColor(0x9a, 0x5a, 0x3a, 170);
const QColor kLabelColor(0x3e, 0x55, 0x50);
const QColor kNoteBackground(255, 255, 255, 190);

// A round grid step (1, 2 or 5 times a power of ten) giving about `lines` lines over `span`.
double gridStep(double span, int lines) {
    // Example: span 47 over 4 lines gives raw 11.75 and power 10; factor 1 gives 10, which is
    // short, and factor 2 gives 20, the step.
    const double raw = span / lines;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw) {
            return factor * power;
        }
    }
    // Reached when raw lies between 5 and 10 times the power: for example, raw 7 gives power 1, no
    // factor reaches 7, and the step is 10.
    return 10 * power;
}

using webmercator::wrapLongitude;

// "45°", "-0.5°": as many decimals as the step has, and never "-0".
QString degreesLabel(double degrees, double step) {
    // Step 0.5 gives floor(-0.30) = -1, so 1 decimal; step 20 gives floor(1.30) = 1, so 0
    // decimals. The small nudge keeps a log10 that lands a hair below a whole number from adding a
    // decimal.
    const int decimals = std::max(0, int(-std::floor(std::log10(step) + 1e-9)));
    const QString text = QString::number(degrees, 'f', decimals);
    // A value such as -0.2 printed with 0 decimals reads "-0"; it converts back to zero, so it is
    // reprinted from a positive zero.
    const bool zero = text.toDouble() == 0;
    return (zero ? QString::number(0.0, 'f', decimals) : text) + QStringLiteral("°");
}

// The zoom at which `degrees` of longitude fill `pixels`.
double zoomForLongitudes(double degrees, double pixels) {
    // Solves pixels = degrees / 360 × kTileSize × 2^zoom for the zoom; for example, 360 degrees
    // over kTileSize pixels gives zoom 0.
    return std::log2(pixels * 360.0 / (webmercator::kTileSize * degrees));
}

// The zoom at which the latitudes `degrees` about `center` fill `pixels` (the longer half,
// north or south, fills its half of the view: Mercator stretches the one nearer the pole).
double zoomForLatitudes(double center, double degrees, double pixels) {
    // The latitude's y as a share of the world's height at zoom 0, so differences of it are
    // independent of zoom.
    const auto y = [](double latitude) {
        return webmercator::pointForCoordinate({latitude, 0}, 0).y() / webmercator::kTileSize;
    };
    const double north = std::min(center + degrees / 2, webmercator::kMaxLatitude);
    const double south = std::max(center - degrees / 2, -webmercator::kMaxLatitude);
    // Twice the longer half in world heights. A span with no height there asks for the largest
    // zoom rather than taking log2 of an infinite ratio.
    const double share = 2 * std::max(y(center) - y(north), y(south) - y(center));
    return share > 0 ? std::log2(pixels / (webmercator::kTileSize * share)) : webmercator::kMaxZoom;
}

}  // namespace

MapView::MapView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    setBackgroundColor(kSeaColor);
    // Scaled tiles and pins near the edges extend past the bounds; clipping keeps them inside the
    // view.
    setClipsToBounds(true);
    setMultipleTouchEnabled(true);
}

MapView::~MapView() = default;

void MapView::setRegionAnimated(const LocationCoordinate2D& center, const CoordinateSpan& span,
                                bool animated) {
    (void)animated;  // the chart redraws at once; there is nothing to glide
    // The lower bound keeps the divisions by degrees in the zoom functions finite.
    m_span.latitudeDelta = std::clamp(span.latitudeDelta, 1e-6, kWorldSpan.latitudeDelta);
    m_span.longitudeDelta = std::clamp(span.longitudeDelta, 1e-6, kWorldSpan.longitudeDelta);
    m_center.latitude =
        std::clamp(center.latitude, -webmercator::kMaxLatitude, webmercator::kMaxLatitude);
    m_center.longitude = wrapLongitude(center.longitude);
    // With no zoom set, zoom() falls back to spanZoom(), so the new span decides.
    m_zoom.reset();
    placePins();
    update();
}

void MapView::setCenterCoordinateAtZoom(const LocationCoordinate2D& center, double zoom) {
    m_center.latitude =
        std::clamp(center.latitude, -webmercator::kMaxLatitude, webmercator::kMaxLatitude);
    m_center.longitude = wrapLongitude(center.longitude);
    // The asked span is left as it was; span() now reports the one shown at this zoom.
    m_zoom = std::clamp(zoom, 0.0, double(webmercator::kMaxZoom));
    placePins();
    update();
}

CoordinateSpan MapView::span() const {
    const QSizeF size = bounds().size();
    if (!m_zoom || size.isEmpty()) {
        return m_span;
    }
    // The longitudes across the view set the zoom exactly; the latitudes are the shorter half's
    // twice, so that they never ask for less.
    const double z = zoom();
    const double world = webmercator::worldSize(z);
    const double center = webmercator::pointForCoordinate(m_center, z).y();
    const auto latitudeAt = [z](double y) {
        return webmercator::coordinateForPoint(QPointF(0, y), z).latitude;
    };
    // The latitudes at the view's top and bottom edges, measured from the centre. The Mercator
    // stretch makes the half nearer a pole the shorter one in degrees.
    const double north = latitudeAt(center - size.height() / 2) - m_center.latitude;
    const double south = m_center.latitude - latitudeAt(center + size.height() / 2);
    return {std::clamp(2 * std::min(north, south), 1e-6, kWorldSpan.latitudeDelta),
            std::clamp(size.width() / world * 360.0, 1e-6, kWorldSpan.longitudeDelta)};
}

QList<MapAnnotation*> MapView::annotations() const {
    QList<MapAnnotation*> all;
    // Destroyed annotations leave null entries here until forget runs; they are skipped.
    for (const QPointer<MapAnnotation>& annotation : m_annotations) {
        if (annotation) {
            all.append(annotation);
        }
    }
    return all;
}

void MapView::addAnnotation(MapAnnotation* annotation) {
    // A null or already-added annotation changes nothing.
    if (!annotation || m_annotations.contains(annotation)) {
        return;
    }
    m_annotations.append(annotation);
    connect(annotation, &QObject::destroyed, this, [this, annotation] { forget(annotation); });
    MapPinView* pin = m_delegate ? m_delegate->mapViewViewForAnnotation(this, annotation) : nullptr;
    if (!pin) {
        pin = new MapPinView(annotation);
    }
    pin->setAnnotation(annotation);
    m_reusablePins.removeAll(pin);
    pin->setHidden(false);
    addSubview(pin);
    m_pinViews.insert(annotation, pin);
    placePins();
}

void MapView::removeAnnotation(MapAnnotation* annotation) {
    if (!annotation) {
        return;
    }
    // Drops the destroyed hook made in addAnnotation, so a later destruction of the annotation no
    // longer reaches forget.
    disconnect(annotation, &QObject::destroyed, this, nullptr);
    forget(annotation);
}

void MapView::forget(MapAnnotation* annotation) {
    m_annotations.removeAll(annotation);
    // The pin stays a hidden subview for reuse; a pin already destroyed is null here and is not
    // kept.
    if (QPointer<MapPinView> pin = m_pinViews.take(annotation)) {
        pin->setAnnotation(nullptr);
        pin->setHidden(true);
        m_reusablePins.append(pin);
    }
}

MapPinView* MapView::viewForAnnotation(MapAnnotation* annotation) const {
    return m_pinViews.value(annotation);
}

MapPinView* MapView::dequeueReusableAnnotationViewWithIdentifier(const QString& identifier) {
    // The first pin with the identifier is taken; destroyed entries are passed over but stay in
    // the list.
    for (int i = 0; i < m_reusablePins.size(); ++i) {
        MapPinView* pin = m_reusablePins.at(i);
        if (pin && pin->reuseIdentifier() == identifier) {
            m_reusablePins.removeAt(i);
            return pin;
        }
    }
    return nullptr;
}

double MapView::zoom() const {
    if (m_zoom) {
        return *m_zoom;
    }
    return spanZoom();
}

double MapView::spanZoom() const {
    const QSizeF size = bounds().size();
    if (size.isEmpty()) {
        return 0;
    }
    const double zoom =
        std::min(zoomForLongitudes(m_span.longitudeDelta, size.width()),
                 zoomForLatitudes(m_center.latitude, m_span.latitudeDelta, size.height()));
    return std::clamp(zoom, 0.0, double(webmercator::kMaxZoom));
}

int MapView::tileZoom() const {
    // The zoom rounded to the nearest whole level: for example, zoom 3.6 draws zoom-4 tiles scaled
    // by 2^(3.6 - 4) ≈ 0.76.
    return std::clamp(static_cast<int>(std::lround(zoom())), 0, webmercator::kMaxZoom);
}

QPointF MapView::pointForCoordinate(const LocationCoordinate2D& coordinate) const {
    const double z = zoom();
    const double world = webmercator::worldSize(z);
    QPointF offset = webmercator::pointForCoordinate(coordinate, z) -
                     webmercator::pointForCoordinate(m_center, z);
    // The nearer way round the world.
    offset.setX(std::remainder(offset.x(), world));
    const QSizeF size = bounds().size();
    return QPointF(size.width() / 2, size.height() / 2) + offset;
}

LocationCoordinate2D MapView::coordinateForPoint(const QPointF& point) const {
    const QSizeF size = bounds().size();
    if (size.isEmpty()) {
        return m_center;
    }
    const double z = zoom();
    return webmercator::coordinateForPoint(webmercator::pointForCoordinate(m_center, z) + point -
                                               QPointF(size.width() / 2, size.height() / 2),
                                           z);
}

void MapView::layoutSubviews() {
    placePins();
}

void MapView::placePins() {
    for (auto it = m_pinViews.cbegin(); it != m_pinViews.cend(); ++it) {
        MapPinView* pin = it.value();
        // Pins that report isLifted keep the frame they have; pins or annotations already
        // destroyed are skipped.
        if (!pin || !it.key() || pin->isLifted()) {
            continue;
        }
        const QPointF point = pointForCoordinate(it.key()->coordinate());
        // The pin's bottom centre sits on the coordinate's point.
        pin->setFrame(QRectF(point.x() - MapPinView::kWidth / 2, point.y() - MapPinView::kHeight,
                             MapPinView::kWidth, MapPinView::kHeight));
    }
}

void MapView::drawRect(QPainter& painter, const QRectF&) {
    drawGridLines(painter);
    // The loader is made on the first drawing, and each settled tile repaints the view so that it
    // is drawn once it is in memory.
    if (!m_tiles) {
        m_tiles = new MapTileLoader(this);
        connect(m_tiles, &MapTileLoader::tileSettled, this, [this] { update(); });
    }
    // With no usable tile address, only the grid and its labels are drawn, with nothing to keep
    // clear of.
    if (MapTileLoader::tileUrl({0, 0, 0}).isEmpty()) {
        drawGridLabels(painter, {});
        return;
    }
    const TilesDrawn tiles = drawTiles(painter);
    // The attribution belongs to the tiles: none while none is drawn. The grid's labels show
    // where no tile covers them, and never under the attribution.
    const bool attributed = !tiles.drawn.isEmpty();
    const QRectF attribution = attributed ? noteBox(painter, MapTileLoader::attribution(),
                                                    Qt::AlignRight | Qt::AlignBottom)
                                          : QRectF();
    painter.save();
    // The labels are drawn only on pixels that no tile covers, over the grid lines drawn before
    // the tiles.
    painter.setClipRegion(QRegion(bounds().toAlignedRect()) - tiles.drawn, Qt::IntersectClip);
    drawGridLabels(painter, attribution);
    painter.restore();
    if (attributed) {
        drawNote(painter, MapTileLoader::attribution(), Qt::AlignRight | Qt::AlignBottom);
    }
    // The note appears only when some tile in view is missing and the loader reports that its last
    // request got nothing from the server.
    if (!tiles.complete && m_tiles->isOffline()) {
        drawNote(painter, QString::fromUtf8(kOfflineNote), Qt::AlignHCenter | Qt::AlignTop);
    }
}

MapView::TilesDrawn MapView::drawTiles(QPainter& painter) {
    const QSizeF size = bounds().size();
    const int z = tileZoom();
    const double scale = std::exp2(zoom() - z);
    const int count = 1 << z;
    const QPointF center = webmercator::pointForCoordinate(m_center, z);
    // Half the view measured in pixels at the tiles' whole zoom z, so `first` and `last` are tile
    // numbers at that zoom.
    const QPointF halfView(size.width() / 2 / scale, size.height() / 2 / scale);
    const QPointF first = (center - halfView) / webmercator::kTileSize;
    const QPointF last = (center + halfView) / webmercator::kTileSize;
    const double side = webmercator::kTileSize * scale;
    // Smoothing is only needed when tiles are scaled, that is, when the zoom is not whole.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0);
    TilesDrawn tiles;
    // Rows stop at the world's top and bottom; columns run past its edges and are wrapped below.
    for (int ty = std::max(0, int(std::floor(first.y()))); ty <= std::min(count - 1, int(last.y()));
         ++ty) {
        for (int tx = int(std::floor(first.x())); tx <= int(std::floor(last.x())); ++tx) {
            // Columns beyond the world's edges repeat it.
            const int wrapped = ((tx % count) + count) % count;
            const QImage tile = m_tiles->tile({z, wrapped, ty});
            if (tile.isNull()) {
                tiles.complete = false;
                continue;
            }
            const QPointF topLeft = (QPointF(tx, ty) * webmercator::kTileSize - center) * scale +
                                    QPointF(size.width() / 2, size.height() / 2);
            const QRectF area(topLeft, QSizeF(side, side));
            painter.drawImage(area, tile);
            // Only the whole pixels the tile covers: a label half under its edge still shows.
            tiles.drawn += QRect(
                QPoint(int(std::ceil(area.left())), int(std::ceil(area.top()))),
                QPoint(int(std::floor(area.right())) - 1, int(std::floor(area.bottom())) - 1));
        }
    }
    return tiles;
}

QRectF MapView::noteBox(QPainter& painter, const QString& text, Qt::Alignment corner) const {
    painter.setFont(Font::systemFontOfSize(9));
    const QRectF area = bounds();
    QRectF box =
        painter.boundingRect(area, Qt::AlignLeft | Qt::AlignTop, text).adjusted(-3, -1, 3, 1);
    box.moveLeft(corner & Qt::AlignRight     ? area.right() - box.width()
                 : corner & Qt::AlignHCenter ? area.center().x() - box.width() / 2
                                             : area.left());
    box.moveTop(corner & Qt::AlignBottom ? area.bottom() - box.height() : area.top());
    return box;
}

void MapView::drawNote(QPainter& painter, const QString& text, Qt::Alignment corner) {
    const QRectF box = noteBox(painter, text, corner);
    painter.fillRect(box, kNoteBackground);
    painter.setPen(kLabelColor);
    painter.drawText(box, Qt::AlignCenter, text);
}

QList<MapView::GridLine> MapView::gridLines() const {
    QList<GridLine> lines;
    const QRectF area = bounds();
    if (area.isEmpty()) {
        return lines;
    }
    const LocationCoordinate2D topLeft = coordinateForPoint(area.topLeft());
    const LocationCoordinate2D bottomRight = coordinateForPoint(area.bottomRight());
    // Multiples of the step counted in whole numbers: no sum of steps drifts off a round value.
    const double latitudes = topLeft.latitude - bottomRight.latitude;
    // Zero or negative when the view has no height on the map; then no latitude lines are made.
    if (latitudes > 0) {
        const double step = gridStep(latitudes, 4);
        // n counts whole steps, and lines beyond ±90, which a step past the poles can reach, are
        // dropped below.
        for (double n = std::ceil(bottomRight.latitude / step); n * step <= topLeft.latitude; ++n) {
            const double latitude = n * step;
            if (std::abs(latitude) <= 90) {
                lines.append({true, latitude,
                              pointForCoordinate({latitude, m_center.longitude}).y(),
                              degreesLabel(latitude, step)});
            }
        }
    }
    // Longitudes are evenly spaced across the view; beyond the date line they go on wrapped.
    const double longitudes = area.width() / webmercator::worldSize(zoom()) * 360.0;
    const double step = gridStep(longitudes, 5);
    const double west = m_center.longitude - longitudes / 2;
    // Example: centre 170 and 40 degrees across give step 10 and west 150; n runs from 15 to 19,
    // and the last line is placed at x for 190 but labelled -170.
    for (double n = std::ceil(west / step); n * step <= west + longitudes; ++n) {
        const double longitude = wrapLongitude(n * step);
        const qreal x =
            area.width() / 2 + (n * step - m_center.longitude) / longitudes * area.width();
        lines.append({false, longitude, x, degreesLabel(longitude, step)});
    }
    return lines;
}

void MapView::drawGridLines(QPainter& painter) {
    const QRectF area = bounds();
    for (const GridLine& line : gridLines()) {
        // Only the latitude line at 0 gets its own colour.
        const bool equator = line.latitude && line.degrees == 0;
        painter.setPen(QPen(equator ? kEquatorColor : kLineColor, 1));
        if (line.latitude) {
            painter.drawLine(QPointF(area.left(), line.position),
                             QPointF(area.right(), line.position));
        } else {
            painter.drawLine(QPointF(line.position, area.top()),
                             QPointF(line.position, area.bottom()));
        }
    }
}

void MapView::drawGridLabels(QPainter& painter, const QRectF& keepClearOf) {
    const QRectF area = bounds();
    painter.setFont(Font::systemFontOfSize(9));
    painter.setPen(kLabelColor);
    const QFontMetricsF metrics(painter.font());
    for (const GridLine& line : gridLines()) {
        if (line.latitude) {
            painter.drawText(QPointF(area.left() + 3, line.position - 2), line.label);
            continue;
        }
        // Along the bottom edge, or just above a note in the way.
        QPointF at(line.position + 2, area.bottom() - 3);
        // The label's box as drawn from its baseline, used to test it against the attribution.
        const QRectF text(at.x(), at.y() - metrics.ascent(), metrics.horizontalAdvance(line.label),
                          metrics.height());
        if (text.intersects(keepClearOf)) {
            // The baseline moves to 3 points above the note, so the label sits just over it.
            at.setY(keepClearOf.top() - 3);
        }
        painter.drawText(at, line.label);
    }
}

void MapView::touchesBegan(const TouchList& touches) {
    for (const Touch& touch : touches) {
        const QPointF at = touch.locationInView(this);
        // The start is kept so that touchesEnded can tell a tap from a drag.
        m_fingers.insert(touch.id, {at, at});
    }
}

void MapView::touchesMoved(const TouchList& touches) {
    // A copy from before this move, so that each finger's step from its last position can be
    // measured.
    const QHash<int, Finger> before = m_fingers;
    for (const Touch& touch : touches) {
        if (auto finger = m_fingers.find(touch.id); finger != m_fingers.end()) {
            finger->at = touch.locationInView(this);
        }
    }
    if (m_fingers.size() == 1) {
        // The point under the finger stays under it.
        const int id = m_fingers.cbegin().key();
        moveAndZoom(before.value(id).at, m_fingers.value(id).at, 0);
        return;
    }
    // Reached when no tracked finger remains, for example when the moved touches were never begun
    // here.
    if (m_fingers.size() < 2) {
        return;
    }
    // Two fingers: the point between them follows their middle, and their spread zooms.
    QList<int> ids = m_fingers.keys();
    // Sorting picks the same two fingers on each move, whatever the hash order; any further
    // fingers are ignored.
    std::sort(ids.begin(), ids.end());
    const QPointF a0 = before.value(ids[0]).at;
    const QPointF b0 = before.value(ids[1]).at;
    const QPointF a1 = m_fingers.value(ids[0]).at;
    const QPointF b1 = m_fingers.value(ids[1]).at;
    const double spread0 = std::hypot(b0.x() - a0.x(), b0.y() - a0.y());
    const double spread1 = std::hypot(b1.x() - a1.x(), b1.y() - a1.y());
    // Spreading from 100 to 200 points zooms one level in; a zero spread on either side leaves the
    // zoom alone.
    const double levels = spread0 > 0 && spread1 > 0 ? std::log2(spread1 / spread0) : 0;
    moveAndZoom((a0 + b0) / 2, (a1 + b1) / 2, levels);
}

void MapView::touchesEnded(const TouchList& touches) {
    for (const Touch& touch : touches) {
        const QPointF at = touch.locationInView(this);
        const Finger finger = m_fingers.take(touch.id);
        const QPointF moved = at - finger.start;
        // Only the last finger to lift can double tap, and only if it moved less than the
        // multi-tap distance from where it began.
        if (touch.tapCount >= 2 && m_fingers.isEmpty() &&
            std::hypot(moved.x(), moved.y()) < TouchDispatcher::kMultiTapDistance) {
            // A double tap: one level in, the tapped place staying under the finger.
            moveAndZoom(at, at, 1);
        }
    }
}

void MapView::touchesCancelled(const TouchList& touches) {
    for (const Touch& touch : touches) {
        // A cancelled touch is dropped without any zoom.
        m_fingers.remove(touch.id);
    }
}

void MapView::moveAndZoom(const QPointF& from, const QPointF& to, double levels) {
    const QSizeF size = bounds().size();
    if (size.isEmpty()) {
        return;
    }
    // The held coordinate is read at the old zoom, before m_zoom changes below; reading it after
    // would move the map.
    const LocationCoordinate2D held = coordinateForPoint(from);
    const double zoom = std::clamp(this->zoom() + levels, 0.0, double(webmercator::kMaxZoom));
    // The new centre point is the held coordinate's point at the new zoom, shifted by how far `to`
    // lies from the view's middle: with `to` 50 points right of the middle, the centre lies 50
    // points left of the held point.
    const QPointF center = webmercator::pointForCoordinate(held, zoom) -
                           (to - QPointF(size.width() / 2, size.height() / 2));
    m_zoom = zoom;
    m_center = webmercator::coordinateForPoint(center, zoom);
    placePins();
    update();
}

}  // namespace platform

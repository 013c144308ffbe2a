#include "platform/services/MapView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/services/MapAnnotation.h"
#include "platform/services/MapPinView.h"
#include "platform/services/MapTileLoader.h"
#include "platform/services/WebMercator.h"
#include "platform/ui/Font.h"

namespace platform {

namespace {

const QColor kSeaColor(0xd8, 0xe6, 0xe2);
const QColor kLineColor(0x7a, 0x95, 0x90, 120);
const QColor kEquatorColor(0x9a, 0x5a, 0x3a, 170);
const QColor kLabelColor(0x3e, 0x55, 0x50);
const QColor kNoteBackground(255, 255, 255, 190);

// A round grid step (1, 2 or 5 times a power of ten) giving about `lines` lines over `span`.
double gridStep(double span, int lines) {
    const double raw = span / lines;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw) {
            return factor * power;
        }
    }
    return 10 * power;
}

using webmercator::wrapLongitude;

// The zoom at which `degrees` of longitude fill `pixels`.
double zoomForLongitudes(double degrees, double pixels) {
    return std::log2(pixels * 360.0 / (webmercator::kTileSize * degrees));
}

// The zoom at which the latitudes `degrees` about `center` fill `pixels` (the longer half,
// north or south, fills its half of the view: Mercator stretches the one nearer the pole).
double zoomForLatitudes(double center, double degrees, double pixels) {
    const auto y = [](double latitude) {
        return webmercator::pointForCoordinate({latitude, 0}, 0).y() / webmercator::kTileSize;
    };
    const double north = std::min(center + degrees / 2, webmercator::kMaxLatitude);
    const double south = std::max(center - degrees / 2, -webmercator::kMaxLatitude);
    const double share = 2 * std::max(y(center) - y(north), y(south) - y(center));
    return share > 0 ? std::log2(pixels / (webmercator::kTileSize * share)) : webmercator::kMaxZoom;
}

}  // namespace

MapView::MapView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    setBackgroundColor(kSeaColor);
    setClipsToBounds(true);
}

MapView::~MapView() = default;

void MapView::setRegionAnimated(const LocationCoordinate2D& center, const CoordinateSpan& span,
                                bool animated) {
    (void)animated;  // the chart redraws at once; there is nothing to glide
    m_span.latitudeDelta = std::clamp(span.latitudeDelta, 1e-6, kWorldSpan.latitudeDelta);
    m_span.longitudeDelta = std::clamp(span.longitudeDelta, 1e-6, kWorldSpan.longitudeDelta);
    m_center.latitude =
        std::clamp(center.latitude, -webmercator::kMaxLatitude, webmercator::kMaxLatitude);
    m_center.longitude = wrapLongitude(center.longitude);
    placePins();
    update();
}

QList<MapAnnotation*> MapView::annotations() const {
    QList<MapAnnotation*> all;
    for (const QPointer<MapAnnotation>& annotation : m_annotations) {
        if (annotation) {
            all.append(annotation);
        }
    }
    return all;
}

void MapView::addAnnotation(MapAnnotation* annotation) {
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
    disconnect(annotation, &QObject::destroyed, this, nullptr);
    forget(annotation);
}

void MapView::forget(MapAnnotation* annotation) {
    m_annotations.removeAll(annotation);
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
        if (!pin || !it.key() || pin->isLifted()) {
            continue;
        }
        const QPointF point = pointForCoordinate(it.key()->coordinate());
        pin->setFrame(QRectF(point.x() - MapPinView::kWidth / 2, point.y() - MapPinView::kHeight,
                             MapPinView::kWidth, MapPinView::kHeight));
    }
}

void MapView::drawRect(QPainter& painter, const QRectF&) {
    drawGrid(painter);
    if (!m_tiles) {
        m_tiles = new MapTileLoader(this);
        connect(m_tiles, &MapTileLoader::tileSettled, this, [this] { update(); });
    }
    if (MapTileLoader::tileUrl({0, 0, 0}).isEmpty()) {
        return;
    }
    const bool complete = drawTiles(painter);
    drawNote(painter, MapTileLoader::attribution(), Qt::AlignRight | Qt::AlignBottom);
    if (!complete && m_tiles->isOffline()) {
        drawNote(painter, QString::fromUtf8(kOfflineNote), Qt::AlignHCenter | Qt::AlignTop);
    }
}

bool MapView::drawTiles(QPainter& painter) {
    const QSizeF size = bounds().size();
    const int z = tileZoom();
    const double scale = std::exp2(zoom() - z);
    const int count = 1 << z;
    const QPointF center = webmercator::pointForCoordinate(m_center, z);
    const QPointF halfView(size.width() / 2 / scale, size.height() / 2 / scale);
    const QPointF first = (center - halfView) / webmercator::kTileSize;
    const QPointF last = (center + halfView) / webmercator::kTileSize;
    const double side = webmercator::kTileSize * scale;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0);
    bool complete = true;
    for (int ty = std::max(0, int(std::floor(first.y()))); ty <= std::min(count - 1, int(last.y()));
         ++ty) {
        for (int tx = int(std::floor(first.x())); tx <= int(std::floor(last.x())); ++tx) {
            // Columns beyond the world's edges repeat it.
            const int wrapped = ((tx % count) + count) % count;
            const QImage tile = m_tiles->tile({z, wrapped, ty});
            if (tile.isNull()) {
                complete = false;
                continue;
            }
            const QPointF topLeft = (QPointF(tx, ty) * webmercator::kTileSize - center) * scale +
                                    QPointF(size.width() / 2, size.height() / 2);
            painter.drawImage(QRectF(topLeft, QSizeF(side, side)), tile);
        }
    }
    return complete;
}

void MapView::drawNote(QPainter& painter, const QString& text, Qt::Alignment corner) {
    painter.setFont(Font::systemFontOfSize(9));
    const QRectF area = bounds();
    QRectF box =
        painter.boundingRect(area, Qt::AlignLeft | Qt::AlignTop, text).adjusted(-3, -1, 3, 1);
    box.moveLeft(corner & Qt::AlignRight     ? area.right() - box.width()
                 : corner & Qt::AlignHCenter ? area.center().x() - box.width() / 2
                                             : area.left());
    box.moveTop(corner & Qt::AlignBottom ? area.bottom() - box.height() : area.top());
    painter.fillRect(box, kNoteBackground);
    painter.setPen(kLabelColor);
    painter.drawText(box, Qt::AlignCenter, text);
}

void MapView::drawGrid(QPainter& painter) {
    const QRectF area = bounds();
    const LocationCoordinate2D topLeft = coordinateForPoint(area.topLeft());
    const LocationCoordinate2D bottomRight = coordinateForPoint(area.bottomRight());
    painter.setFont(Font::systemFontOfSize(9));

    const double latitudes = topLeft.latitude - bottomRight.latitude;
    if (latitudes > 0) {
        const double latStep = gridStep(latitudes, 4);
        for (double lat = std::ceil(bottomRight.latitude / latStep) * latStep;
             lat <= topLeft.latitude; lat += latStep) {
            const qreal y = pointForCoordinate({lat, m_center.longitude}).y();
            painter.setPen(QPen(std::abs(lat) < latStep / 2 ? kEquatorColor : kLineColor, 1));
            painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
            painter.setPen(kLabelColor);
            painter.drawText(QPointF(area.left() + 3, y - 2), QStringLiteral("%1°").arg(lat));
        }
    }
    // Longitudes are evenly spaced across the view.
    const double longitudes = area.width() / webmercator::worldSize(zoom()) * 360.0;
    const double lonStep = gridStep(longitudes, 5);
    const double west = m_center.longitude - longitudes / 2;
    for (double lon = std::ceil(west / lonStep) * lonStep; lon <= west + longitudes;
         lon += lonStep) {
        const qreal x = area.width() / 2 + (lon - m_center.longitude) / longitudes * area.width();
        painter.setPen(QPen(kLineColor, 1));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(kLabelColor);
        painter.drawText(QPointF(x + 2, area.bottom() - 3),
                         QStringLiteral("%1°").arg(wrapLongitude(lon)));
    }
}

void MapView::touchesBegan(const TouchList& touches) {
    if (!touches.isEmpty()) {
        m_panFrom = touches.first().windowPoint;
    }
}

void MapView::touchesMoved(const TouchList& touches) {
    if (!m_panFrom || touches.isEmpty()) {
        return;
    }
    const QPointF at = touches.first().windowPoint;
    const QPointF moved = at - *m_panFrom;
    m_panFrom = at;
    const QSizeF size = bounds().size();
    if (size.isEmpty()) {
        return;
    }
    // The point under the finger stays under it.
    setRegionAnimated(coordinateForPoint(QPointF(size.width() / 2, size.height() / 2) - moved),
                      m_span, false);
}

void MapView::touchesEnded(const TouchList& touches) {
    (void)touches;
    m_panFrom.reset();
}

}  // namespace platform

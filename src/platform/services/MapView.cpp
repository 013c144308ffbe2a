#include "platform/services/MapView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/services/MapAnnotation.h"
#include "platform/services/MapPinView.h"
#include "platform/ui/Font.h"

namespace platform {

namespace {

const QColor kSeaColor(0xd8, 0xe6, 0xe2);
const QColor kLineColor(0x7a, 0x95, 0x90, 120);
const QColor kEquatorColor(0x9a, 0x5a, 0x3a, 170);
const QColor kLabelColor(0x3e, 0x55, 0x50);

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

double wrapLongitude(double longitude) {
    double wrapped = std::fmod(longitude + 180.0, 360.0);
    if (wrapped < 0) {
        wrapped += 360.0;
    }
    return wrapped - 180.0;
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
    m_center.latitude = std::clamp(center.latitude, -90.0, 90.0);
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

QPointF MapView::pointForCoordinate(const LocationCoordinate2D& coordinate) const {
    const QSizeF size = bounds().size();
    const double dLon = wrapLongitude(coordinate.longitude - m_center.longitude);
    return QPointF(size.width() / 2 + dLon / m_span.longitudeDelta * size.width(),
                   size.height() / 2 - (coordinate.latitude - m_center.latitude) /
                                           m_span.latitudeDelta * size.height());
}

LocationCoordinate2D MapView::coordinateForPoint(const QPointF& point) const {
    const QSizeF size = bounds().size();
    if (size.isEmpty()) {
        return m_center;
    }
    LocationCoordinate2D coordinate;
    coordinate.latitude = std::clamp(
        m_center.latitude - (point.y() - size.height() / 2) / size.height() * m_span.latitudeDelta,
        -90.0, 90.0);
    coordinate.longitude = wrapLongitude(
        m_center.longitude + (point.x() - size.width() / 2) / size.width() * m_span.longitudeDelta);
    return coordinate;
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
    const QRectF area = bounds();
    const LocationCoordinate2D topLeft = coordinateForPoint(area.topLeft());
    const LocationCoordinate2D bottomRight = coordinateForPoint(area.bottomRight());
    painter.setFont(Font::systemFontOfSize(9));

    const double latStep = gridStep(m_span.latitudeDelta, 4);
    for (double lat = std::ceil(bottomRight.latitude / latStep) * latStep; lat <= topLeft.latitude;
         lat += latStep) {
        const qreal y = pointForCoordinate({lat, m_center.longitude}).y();
        painter.setPen(QPen(std::abs(lat) < latStep / 2 ? kEquatorColor : kLineColor, 1));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(kLabelColor);
        painter.drawText(QPointF(area.left() + 3, y - 2), QStringLiteral("%1°").arg(lat));
    }
    const double lonStep = gridStep(m_span.longitudeDelta, 5);
    const double west = m_center.longitude - m_span.longitudeDelta / 2;
    for (double lon = std::ceil(west / lonStep) * lonStep; lon <= west + m_span.longitudeDelta;
         lon += lonStep) {
        const qreal x =
            area.width() / 2 + (lon - m_center.longitude) / m_span.longitudeDelta * area.width();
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
    LocationCoordinate2D center = m_center;
    center.longitude -= moved.x() / size.width() * m_span.longitudeDelta;
    center.latitude += moved.y() / size.height() * m_span.latitudeDelta;
    setRegionAnimated(center, m_span, false);
}

void MapView::touchesEnded(const TouchList& touches) {
    (void)touches;
    m_panFrom.reset();
}

}  // namespace platform

#include "platform/services/ReverseGeocoder.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

namespace platform {

ReverseGeocoder::ReverseGeocoder(const LocationCoordinate2D& coordinate, QObject* parent)
    : QObject(parent), m_coordinate(coordinate) {}

void ReverseGeocoder::start() {
    m_querying = true;
    const quint64 generation = ++m_generation;
    const QPointer<ReverseGeocoder> self(this);
    QTimer::singleShot(0, this, [self, generation] {
        if (self && self->m_querying && self->m_generation == generation) {
            self->answer();
        }
    });
}

void ReverseGeocoder::cancel() {
    m_querying = false;
    ++m_generation;
}

void ReverseGeocoder::answer() {
    m_querying = false;
    if (!std::isfinite(m_coordinate.latitude) || !std::isfinite(m_coordinate.longitude)) {
        if (m_delegate) {
            m_delegate->reverseGeocoderDidFailWithError(this, QStringLiteral("No such place"));
        }
        return;
    }
    Placemark placemark;
    placemark.locality = coordinateText(m_coordinate);
    if (m_delegate) {
        m_delegate->reverseGeocoderDidFindPlacemark(this, placemark);
    }
}

QString ReverseGeocoder::coordinateText(const LocationCoordinate2D& coordinate) {
    const QChar degree(0x00B0);
    return QStringLiteral("%1%2 %3, %4%5 %6")
        .arg(std::abs(coordinate.latitude), 0, 'f', 5)
        .arg(degree)
        .arg(coordinate.latitude < 0 ? QLatin1Char('S') : QLatin1Char('N'))
        .arg(std::abs(coordinate.longitude), 0, 'f', 5)
        .arg(degree)
        .arg(coordinate.longitude < 0 ? QLatin1Char('W') : QLatin1Char('E'));
}

}  // namespace platform

#include "platform/services/LocationManager.h"

#include <QTimer>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

namespace platform {
namespace {

std::optional<LocationCoordinate2D> parsedSetting(const QString& where, const QString& text) {
    const std::optional<LocationCoordinate2D> coordinate = LocationManager::parseCoordinate(text);
    if (!coordinate) {
        log(QStringLiteral("Error: %1 PELMORA_LOCATION \"%2\" is not \"latitude,longitude\"")
                .arg(where, text));
    }
    return coordinate;
}

}  // namespace

LocationManager::LocationManager(QObject* parent) : QObject(parent) {}

std::optional<LocationCoordinate2D> LocationManager::parseCoordinate(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2) {
        return std::nullopt;
    }
    bool latitudeOk = false;
    bool longitudeOk = false;
    const double latitude = parts[0].trimmed().toDouble(&latitudeOk);
    const double longitude = parts[1].trimmed().toDouble(&longitudeOk);
    // toDouble accepts "nan" and "inf", which the range checks below refuse.
    if (!latitudeOk || !longitudeOk || !(std::abs(latitude) <= 90) ||
        !(std::abs(longitude) <= 180)) {
        return std::nullopt;
    }
    return LocationCoordinate2D{latitude, longitude};
}

std::optional<LocationCoordinate2D> LocationManager::configuredLocation() {
    const QString setting = UserDefaults::standard().stringForKey(kLocationKey);
    if (!setting.isEmpty()) {
        if (auto coordinate = parsedSetting(QStringLiteral("the setting"), setting)) {
            return coordinate;
        }
    }
    const QString environment = qEnvironmentVariable("PELMORA_LOCATION");
    if (!environment.isEmpty()) {
        return parsedSetting(QStringLiteral("the environment variable"), environment);
    }
    return std::nullopt;
}

void LocationManager::startUpdatingLocation() {
    if (m_updating) {
        return;
    }
    m_updating = true;
    QTimer::singleShot(0, this, &LocationManager::report);
}

void LocationManager::stopUpdatingLocation() {
    m_updating = false;
}

void LocationManager::report() {
    if (!m_updating) {
        return;
    }
    const std::optional<LocationCoordinate2D> fix = configuredLocation();
    if (!fix) {
        return;
    }
    const LocationCoordinate2D previous = m_location.value_or(LocationCoordinate2D{});
    m_location = fix;
    if (LocationManagerDelegate* delegate = m_delegate.get()) {
        delegate->locationManagerDidUpdateToLocationFromLocation(this, *fix, previous);
    }
}

}  // namespace platform

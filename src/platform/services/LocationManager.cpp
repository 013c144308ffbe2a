#include "platform/services/LocationManager.h"

#include <QGeoPositionInfoSource>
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

LocationManager::SourceFactory& replacementFactory() {
    static LocationManager::SourceFactory factory;
    return factory;
}

QGeoPositionInfoSource* desktopSource(QObject* parent) {
    // GeoClue asks the desktop which applications may see the position by this name.
    const QVariantMap parameters{{QStringLiteral("desktopId"), QStringLiteral("pelmora")}};
    return QGeoPositionInfoSource::createSource(QStringLiteral("geoclue2"), parameters, parent);
}

QString sourceErrorText(QGeoPositionInfoSource::Error error) {
    switch (error) {
        case QGeoPositionInfoSource::AccessError:
            return QStringLiteral("access refused");
        case QGeoPositionInfoSource::ClosedError:
            return QStringLiteral("the location service closed");
        case QGeoPositionInfoSource::UpdateTimeoutError:
            return QStringLiteral("no position in time");
        case QGeoPositionInfoSource::UnknownSourceError:
        case QGeoPositionInfoSource::NoError:
            break;
    }
    return QStringLiteral("the location service failed");
}

}  // namespace

void LocationManager::setSourceFactory(SourceFactory factory) {
    replacementFactory() = std::move(factory);
}

LocationManager::SourceFactory LocationManager::sourceFactory() {
    return replacementFactory();
}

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
    if (configuredLocation()) {
        QTimer::singleShot(0, this, &LocationManager::reportConfigured);
        return;
    }
    startSource();
}

void LocationManager::startSource() {
    m_source = replacementFactory() ? replacementFactory()(this) : desktopSource(this);
    if (!m_source) {
        log(
            QStringLiteral("Error: no location source (Qt Positioning's GeoClue2 plugin is "
                           "missing); photos get no position"));
        return;
    }
    // GeoClue's exact level, the only one that reaches ten metres; the others stop at a street
    // or a town.
    m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
            [this](const QGeoPositionInfo& info) {
                if (info.isValid()) {
                    const QGeoCoordinate at = info.coordinate();
                    report({at.latitude(), at.longitude()});
                }
            });
    // Failures change nothing: the last position stays. They are logged once, not per retry.
    connect(
        m_source, &QGeoPositionInfoSource::errorOccurred, this,
        [this](QGeoPositionInfoSource::Error error) {
            log(QStringLiteral("Error: location: %1; the last position stays")
                    .arg(sourceErrorText(error)));
        },
        Qt::SingleShotConnection);
    m_source->startUpdates();
}

void LocationManager::stopUpdatingLocation() {
    m_updating = false;
    if (m_source) {
        m_source->stopUpdates();
        m_source->deleteLater();
        m_source = nullptr;
    }
}

void LocationManager::reportConfigured() {
    if (!m_updating) {
        return;
    }
    if (const std::optional<LocationCoordinate2D> fix = configuredLocation()) {
        report(*fix);
    }
}

void LocationManager::report(const LocationCoordinate2D& fix) {
    if (!m_updating) {
        return;
    }
    const LocationCoordinate2D previous = m_location.value_or(LocationCoordinate2D{});
    m_location = fix;
    if (LocationManagerDelegate* delegate = m_delegate.get()) {
        delegate->locationManagerDidUpdateToLocationFromLocation(this, fix, previous);
    }
}

}  // namespace platform

/*
 * Drives position reports for the location manager. A start either schedules one report of the
 * configured coordinate, or opens a position source (a replacement factory's, or the GeoClue2
 * plugin's) whose valid positions go through report(). report() keeps the last fix and tells the
 * delegate. The source's first error is explained once; on AccessError the stored service check
 * asks D-Bus whether the service exists at all. The replacement factory and check live in one
 * function-local static shared by every manager. stopUpdatingLocation clears m_updating, and every
 * report path checks that flag, so a report already queued after a stop is dropped.
 */
#include "platform/services/LocationManager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGeoPositionInfoSource>
#include <QTimer>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

namespace platform {
namespace {

// Passes the parse result through unchanged, logging a malformed value together with where it came
// from.
std::optional<LocationCoordinate2D> parsedSetting(const QString& where, const QString& text) {
    const std::optional<LocationCoordinate2D> coordinate = LocationManager::parseCoordinate(text);
    if (!coordinate) {
        log(QStringLiteral("Error: %1 PELMORA_LOCATION \"%2\" is not \"latitude,longitude\"")
                .arg(where, text));
    }
    return coordinate;
}

struct Replacement {
    LocationManager::SourceFactory factory;
    LocationManager::ServiceCheck check;
};

// Built on first use, so a test can install a replacement before any manager starts.
Replacement& replacement() {
    static Replacement replaced;
    return replaced;
}

// How long the bus may take to say whether a service is there.
constexpr int kBusAnswerMs = 5000;

// Calls the bus daemon itself, asynchronously. The watcher is a child of context, so it dies with
// it, and it deletes itself once finished. Callers connect after this, but deleteLater only acts
// on a later event-loop pass, so the watcher is still alive when their slots run.
QDBusPendingCallWatcher* askBus(const QDBusConnection& bus, const QString& method,
                                const QVariantList& arguments, QObject* context) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    // A bus that has not answered within kBusAnswerMs yields an error reply, which both callers
    // treat as absent.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kBusAnswerMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
    return watcher;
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

// Both are replaced together, so a new factory never runs with the check of an earlier one.
void LocationManager::setSourceFactory(SourceFactory factory, ServiceCheck check) {
    replacement() = {std::move(factory), std::move(check)};
}

LocationManager::SourceFactory LocationManager::sourceFactory() {
    return replacement().factory;
}

LocationManager::ServiceCheck LocationManager::serviceCheck() {
    return replacement().check;
}

// The returned check copies bus and service. It first asks NameHasOwner. If that fails or says no,
// it asks ListActivatableNames whether the bus could start the service. Example: GeoClue is
// installed with bus activation but not running, so NameHasOwner answers false, the list contains
// "org.freedesktop.GeoClue2", and the check answers present. Both answer slots take context as
// receiver, so neither runs once context is destroyed.
LocationManager::ServiceCheck LocationManager::busServiceCheck(const QDBusConnection& bus,
                                                               const QString& service) {
    return [bus, service](QObject* context, std::function<void(bool present)> answer) {
        // Without a connection the answer comes at once, inside the call.
        if (!bus.isConnected()) {
            answer(false);
            return;
        }
        // Running now, or started by the bus on the first call to it.
        QDBusPendingCallWatcher* owned =
            askBus(bus, QStringLiteral("NameHasOwner"), {service}, context);
        QObject::connect(owned, &QDBusPendingCallWatcher::finished, context,
                         [bus, service, context, answer](QDBusPendingCallWatcher* call) {
                             const QDBusPendingReply<bool> hasOwner = *call;
                             if (hasOwner.isValid() && hasOwner.value()) {
                                 answer(true);
                                 return;
                             }
                             QDBusPendingCallWatcher* startable =
                                 askBus(bus, QStringLiteral("ListActivatableNames"), {}, context);
                             QObject::connect(
                                 startable, &QDBusPendingCallWatcher::finished, context,
                                 [service, answer](QDBusPendingCallWatcher* names) {
                                     const QDBusPendingReply<QStringList> reply = *names;
                                     answer(reply.isValid() && reply.value().contains(service));
                                 });
                         });
    };
}

LocationManager::LocationManager(QObject* parent) : QObject(parent) {}

// Example: "48.85, 2.35" gives {48.85, 2.35}; "48.85,2.35,0" has three parts and "91,0" is out of
// range, so both give none.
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

// The user default wins. A malformed default is logged and the environment variable is tried next,
// while a malformed environment value gives none. An empty value counts as not set.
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

// Starting while already updating does nothing. Here the configured position only picks the
// branch; reportConfigured reads it again when the zero-delay timer fires, so the value current at
// that moment is the one reported.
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
    const Replacement& replaced = replacement();
    // The check follows the factory: with a replacement factory its own check is used, even an
    // empty one, and never the bus check.
    m_source = replaced.factory ? replaced.factory(this) : desktopSource(this);
    m_serviceCheck = replaced.factory
                         ? replaced.check
                         : busServiceCheck(QDBusConnection::systemBus(), kGeoClueService);
    if (!m_source) {
        // Nothing failed: this system has no location service to ask.
        log(
            QStringLiteral("No location service (Qt Positioning's GeoClue2 plugin is not "
                           "installed): photos get no position"));
        return;
    }
    // GeoClue's exact level, the only one that reaches ten metres; the others stop at a street
    // or a town.
    m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    // Invalid updates are dropped, so the last fix stays.
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
            [this](const QGeoPositionInfo& info) {
                if (info.isValid()) {
                    const QGeoCoordinate at = info.coordinate();
                    report({at.latitude(), at.longitude()});
                }
            });
    // Failures change nothing: the last position stays. They are logged once, not per retry.
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this,
            &LocationManager::explainFailure, Qt::SingleShotConnection);
    m_source->startUpdates();
}

void LocationManager::explainFailure(QGeoPositionInfoSource::Error error) {
    const auto logFailure = [error] {
        log(QStringLiteral("Error: location: %1; the last position stays")
                .arg(sourceErrorText(error)));
    };
    // Any error other than AccessError, or a source without a check, is logged at once.
    if (error != QGeoPositionInfoSource::AccessError || !m_serviceCheck) {
        logFailure();
        return;
    }
    // Qt's GeoClue2 plugin says AccessError also when it cannot reach GeoClue at all (no system
    // bus, no such service): only a service that is there can have refused.
    m_serviceCheck(this, [logFailure](bool present) {
        if (present) {
            logFailure();
        } else {
            log(
                QStringLiteral("No location service (GeoClue is not on the system bus): photos "
                               "get no position"));
        }
    });
}

// m_source is a QPointer, so it reads null if the source has already been destroyed elsewhere.
void LocationManager::stopUpdatingLocation() {
    m_updating = false;
    m_serviceCheck = nullptr;
    if (m_source) {
        m_source->stopUpdates();
        m_source->deleteLater();
        m_source = nullptr;
    }
}

// Runs on the event-loop pass after the start, and does nothing if updates stopped in between.
void LocationManager::reportConfigured() {
    if (!m_updating) {
        return;
    }
    if (const std::optional<LocationCoordinate2D> fix = configuredLocation()) {
        report(*fix);
    }
}

// On the first fix `previous` is {0, 0}, because no earlier location exists: the delegate sees a
// move from 0,0 to the fix.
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

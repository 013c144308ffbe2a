// The location manager: the desktop's location service through Qt Positioning. Starting updates
// opens one position source (GeoClue2, which asks the desktop's location service, at its exact
// level: the one that reaches ten metres) and reports each position it gives to the delegate, on
// the main thread, until updates stop. Without a position nothing is reported and the reason is
// logged once: a service that is not there (no plugin; no GeoClue on the system bus, nor one the
// bus can start) as absent, in a plain line; a service that refuses as an error. Qt's GeoClue2
// plugin reports both as AccessError, so on that error the manager asks the bus which it is.
//
// A fixed position overrides the source, for hand runs and tests: "latitude,longitude" in
// decimal degrees, from the user default PELMORA_LOCATION or else the environment variable
// PELMORA_LOCATION; it is reported once, on the next pass of the event loop. A malformed one is
// logged and ignored. Tests may also replace the source itself (setSourceFactory), e.g. by Qt's
// NMEA source replaying a log, together with how to tell whether its service is there.
//
// Not reproduced: heading, regions, authorisation prompts, failure reports to the delegate.
#pragma once

#include <QDBusConnection>
#include <QGeoPositionInfoSource>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "platform/core/DelegatePointer.h"

namespace platform {

struct LocationCoordinate2D {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const LocationCoordinate2D&) const = default;
};

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateToLocationFromLocation(
        LocationManager* manager, const LocationCoordinate2D& newLocation,
        const LocationCoordinate2D& oldLocation) {}
};

class LocationManager : public QObject {
    Q_OBJECT
public:
    // Makes the position source, parented to `parent`; nullptr when there is none.
    using SourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;
    // Answers whether the service behind a source is there at all; `answer` runs on the main
    // thread, and never once `context` is gone.
    using ServiceCheck =
        std::function<void(QObject* context, std::function<void(bool present)> answer)>;

    static constexpr double kLocationAccuracyNearestTenMeters = 10.0;
    static constexpr QLatin1String kLocationKey{"PELMORA_LOCATION"};
    static constexpr QLatin1String kGeoClueService{"org.freedesktop.GeoClue2"};

    explicit LocationManager(QObject* parent = nullptr);

    // Not retained; a delegate that is a QObject is forgotten when it is destroyed.
    LocationManagerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(LocationManagerDelegate* delegate) { m_delegate.reset(delegate); }
    double desiredAccuracy() const { return m_desiredAccuracy; }
    void setDesiredAccuracy(double metres) { m_desiredAccuracy = metres; }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return m_updating; }
    // The last fix reported, or none.
    std::optional<LocationCoordinate2D> location() const { return m_location; }

    // The configured position, or none.
    static std::optional<LocationCoordinate2D> configuredLocation();
    // "lat,lon" with -90 <= lat <= 90 and -180 <= lon <= 180; none otherwise.
    static std::optional<LocationCoordinate2D> parseCoordinate(const QString& text);

    // Replaces the desktop's source for managers started afterwards; an empty factory restores
    // it. `check` tells an absent service from a refusing one when the source reports
    // AccessError; without one, that error is a refusal. Main thread only.
    static void setSourceFactory(SourceFactory factory, ServiceCheck check = {});
    static SourceFactory sourceFactory();
    static ServiceCheck serviceCheck();
    // Present when `service` has an owner on `bus` or the bus can start it; absent without a bus,
    // or when the bus does not answer within a few seconds. The desktop's check is GeoClue on
    // the system bus.
    static ServiceCheck busServiceCheck(const QDBusConnection& bus, const QString& service);
    // The source while updates run from one; nullptr otherwise.
    QGeoPositionInfoSource* source() const { return m_source; }

private:
    void reportConfigured();
    void startSource();
    void report(const LocationCoordinate2D& fix);
    void explainFailure(QGeoPositionInfoSource::Error error);

    DelegatePointer<LocationManagerDelegate> m_delegate;
    double m_desiredAccuracy = 0;
    bool m_updating = false;
    std::optional<LocationCoordinate2D> m_location;
    QPointer<QGeoPositionInfoSource> m_source;
    ServiceCheck m_serviceCheck;  // of the source while updates run from one
};

}  // namespace platform

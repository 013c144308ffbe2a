// The location manager: stands in for the phone's location service. This machine has no
// positioning hardware, so the position is a fixed one, "latitude,longitude" in decimal degrees,
// from the user default PELMORA_LOCATION or else the environment variable PELMORA_LOCATION.
// Without either (or with a malformed one, logged) there is no fix and nothing is reported.
//
// Starting updates reports the fix once to the delegate on the next pass of the event loop; the
// position never changes afterwards. Accuracy is only kept. Not reproduced: heading, regions,
// authorisation prompts, failure reports.
#pragma once

#include <QObject>
#include <QString>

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
    static constexpr double kLocationAccuracyNearestTenMeters = 10.0;
    static constexpr QLatin1String kLocationKey{"PELMORA_LOCATION"};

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

private:
    void report();

    DelegatePointer<LocationManagerDelegate> m_delegate;
    double m_desiredAccuracy = 0;
    bool m_updating = false;
    std::optional<LocationCoordinate2D> m_location;
};

}  // namespace platform

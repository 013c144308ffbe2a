// ReverseGeocoder: the desktop's stand-in for the phone's reverse geocoder. This machine has no
// address database, so the address of a coordinate is its coordinate text ("48.85660° N,
// 2.35220° E"), given as the placemark's locality; the street and district are empty. The answer
// comes asynchronously, on the main thread, unless the lookup was cancelled first.
#pragma once

#include <QObject>
#include <QString>

#include "platform/core/DelegatePointer.h"
#include "platform/services/LocationManager.h"

namespace platform {

class ReverseGeocoder;

struct Placemark {
    QString thoroughfare;
    QString subLocality;
    QString locality;
};

class ReverseGeocoderDelegate {
public:
    virtual ~ReverseGeocoderDelegate() = default;
    virtual void reverseGeocoderDidFindPlacemark(ReverseGeocoder* geocoder,
                                                 const Placemark& placemark) {}
    virtual void reverseGeocoderDidFailWithError(ReverseGeocoder* geocoder, const QString& error) {}
};

class ReverseGeocoder : public QObject {
    Q_OBJECT
public:
    explicit ReverseGeocoder(const LocationCoordinate2D& coordinate, QObject* parent = nullptr);

    LocationCoordinate2D coordinate() const { return m_coordinate; }
    ReverseGeocoderDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ReverseGeocoderDelegate* delegate) { m_delegate.reset(delegate); }

    void start();
    void cancel();
    bool isQuerying() const { return m_querying; }

    // "48.85660° N, 2.35220° E".
    static QString coordinateText(const LocationCoordinate2D& coordinate);

private:
    void answer();

    LocationCoordinate2D m_coordinate;
    DelegatePointer<ReverseGeocoderDelegate> m_delegate;
    bool m_querying = false;
    quint64 m_generation = 0;
};

}  // namespace platform

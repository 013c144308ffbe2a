// ReverseGeocoder: the place of a coordinate (street, district, town), looked up through a
// Nominatim-compatible reverse-geocoding service whose address is the setting
// PELMORA_GEOCODER_URL (the public OpenStreetMap service by default). The answer's road, suburb
// and city (else town, else village) become the placemark's thoroughfare, sub-locality and
// locality.
//
// The public service allows one request a second from an application: lookups of the whole
// process keep that pace, a later one waits for its turn. Answers are read through a BoundedReply:
// up to kMaxAnswerBytes (refused beyond, as the bytes arrive or at a head announcing more) and
// within the timeout, however slowly the bytes come. Without a service, without network, on a
// refusal, a time-out, an error status or a malformed answer the delegate hears
// reverseGeocoderDidFailWithError and the reason is logged (never the coordinate). A cancelled
// lookup aborts its request and answers nothing. Answers come on the main thread, never within
// start(). Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

#include "platform/core/DelegatePointer.h"
#include "platform/services/LocationManager.h"

class QTimer;

namespace platform {

class BoundedReply;
class ReverseGeocoder;

struct Placemark {
    QString thoroughfare;
    QString subLocality;
    QString locality;
    bool operator==(const Placemark&) const = default;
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
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;
    static constexpr std::chrono::milliseconds kRequestSpacing{1000};
    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    explicit ReverseGeocoder(const LocationCoordinate2D& coordinate, QObject* parent = nullptr);
    ~ReverseGeocoder() override;

    LocationCoordinate2D coordinate() const { return m_coordinate; }
    ReverseGeocoderDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ReverseGeocoderDelegate* delegate) { m_delegate.reset(delegate); }
    // How long the request may take once sent, however its bytes come.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    void start();
    void cancel();
    bool isQuerying() const { return m_querying; }

    // The placemark of a Nominatim answer; none for an error answer or one that is not JSON.
    [[nodiscard]] static std::optional<Placemark> placemarkFromAnswer(const QByteArray& answer);

private:
    void send();
    void dropReply();
    void finish();
    void fail(const QString& reason);

    LocationCoordinate2D m_coordinate;
    DelegatePointer<ReverseGeocoderDelegate> m_delegate;
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
    bool m_querying = false;
    QTimer* m_turn = nullptr;
    QPointer<BoundedReply> m_answer;
};

}  // namespace platform

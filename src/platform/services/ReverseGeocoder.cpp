/*
 * Looks up a coordinate's place in three steps: start arms a zero-delay single-shot timer; send
 * builds the query, waits for the process-wide turn and issues a BoundedReply; finish turns its
 * body into a Placemark through placemarkFromAnswer, or hands a reason to fail. m_querying gates
 * each step: cancel clears it, stops the timer and aborts the reply, so a cancelled lookup reaches
 * no delegate. The one shared next-turn time spaces the requests of all geocoders by
 * kRequestSpacing.
 */
#include "platform/services/ReverseGeocoder.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimer>
#include <QUrlQuery>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/http/BoundedReply.h"
#include "platform/http/HttpAddress.h"
#include "platform/services/BuildSetting.h"
#include "platform/services/MapServiceRequest.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// When the process may send its next lookup.
Clock::time_point& nextTurn() {
    // Starts at the clock's epoch, so the process's first lookup does not wait.
    static Clock::time_point turn;
    return turn;
}

QUrl lookupUrl(const LocationCoordinate2D& coordinate) {
    QUrl url(BuildSetting::value("PELMORA_GEOCODER_URL", PELMORA_GEOCODER_URL));
    // An address that is not http or https gives an empty URL, which send reports as no service
    // set.
    if (!isHttpAddress(url)) {
        return {};
    }
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("jsonv2"));
    // Fixed notation with seven decimals, never an exponent form.
    query.addQueryItem(QStringLiteral("lat"), QString::number(coordinate.latitude, 'f', 7));
    query.addQueryItem(QStringLiteral("lon"), QString::number(coordinate.longitude, 'f', 7));
    // Building level: the street of the place, not only its town.
    query.addQueryItem(QStringLiteral("zoom"), QStringLiteral("18"));
    query.addQueryItem(QStringLiteral("addressdetails"), QStringLiteral("1"));
    url.setQuery(query);
    return url;
}

// The first key whose value is a non-empty string after trimming; a missing key or a non-string
// value reads as empty and the next key is tried. With keys city, town and {"town": " Oss "}, the
// result is "Oss".
QString firstOf(const QJsonObject& address, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QString value = address.value(QLatin1String(key)).toString().trimmed();
        if (!value.isEmpty()) {
            return value;
        }
    }
    return {};
}

}  // namespace

ReverseGeocoder::ReverseGeocoder(const LocationCoordinate2D& coordinate, QObject* parent)
    : QObject(parent), m_coordinate(coordinate) {}

ReverseGeocoder::~ReverseGeocoder() {
    cancel();
}

void ReverseGeocoder::start() {
    // A restarted lookup drops any request in flight, so only the newest can answer.
    cancel();
    m_querying = true;
    if (!m_turn) {
        m_turn = new QTimer(this);
        m_turn->setSingleShot(true);
        connect(m_turn, &QTimer::timeout, this, &ReverseGeocoder::send);
    }
    // Zero delay still defers send to the event loop, so no delegate call happens within start.
    m_turn->start(0);
}

void ReverseGeocoder::cancel() {
    m_querying = false;
    if (m_turn) {
        m_turn->stop();
    }
    dropReply();
}

void ReverseGeocoder::dropReply() {
    if (BoundedReply* answer = m_answer) {
        // Cleared before abort, so a finished signal raised by the abort finds m_answer null and
        // finish returns at once.
        m_answer = nullptr;
        answer->abort();
        answer->deleteLater();
    }
}

void ReverseGeocoder::send() {
    if (!m_querying) {
        return;
    }
    const QUrl url = lookupUrl(m_coordinate);
    // The service is checked first, so a missing service is reported even for a non-finite
    // coordinate.
    if (url.isEmpty() || !std::isfinite(m_coordinate.latitude) ||
        !std::isfinite(m_coordinate.longitude)) {
        fail(url.isEmpty() ? QStringLiteral("no place-name service is set")
                           : QStringLiteral("no such place"));
        return;
    }
    // Another lookup may have taken the turn meanwhile: wait for the next one.
    const Clock::time_point now = Clock::now();
    if (now < nextTurn()) {
        // Rounded up to whole milliseconds so the timer never fires before the turn: 1.2 ms left
        // waits 2 ms.
        m_turn->start(std::chrono::ceil<std::chrono::milliseconds>(nextTurn() - now));
        return;
    }
    // Claimed before sending, so a request that later fails still uses up its turn.
    nextTurn() = now + kRequestSpacing;

    QNetworkRequest request = mapServiceRequest(url, m_timeout);
    request.setRawHeader("Accept-Language",
                         QLocale().uiLanguages().join(QLatin1Char(',')).toUtf8());
    m_answer = BoundedReply::get(request, {kMaxAnswerBytes, m_timeout}, this);
    connect(m_answer, &BoundedReply::finished, this, &ReverseGeocoder::finish);
}

void ReverseGeocoder::finish() {
    BoundedReply* answer = m_answer;
    m_answer = nullptr;
    if (!answer) {
        return;
    }
    // deleteLater, because finish runs from the reply's own signal.
    answer->deleteLater();
    if (!answer->isSuccess()) {
        fail(answer->errorText());
        return;
    }
    const std::optional<Placemark> placemark = placemarkFromAnswer(answer->body());
    if (!placemark) {
        fail(QStringLiteral("the answer is not a place"));
        return;
    }
    // isQuerying is already false when the delegate hears.
    m_querying = false;
    if (m_delegate) {
        m_delegate->reverseGeocoderDidFindPlacemark(this, *placemark);
    }
}

void ReverseGeocoder::fail(const QString& reason) {
    m_querying = false;
    log(QStringLiteral("Error: place lookup failed: %1").arg(reason));
    if (m_delegate) {
        m_delegate->reverseGeocoderDidFailWithError(this, reason);
    }
}

std::optional<Placemark> ReverseGeocoder::placemarkFromAnswer(const QByteArray& answer) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    // Malformed text or any JSON that is not an object gives no placemark.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    // "Unable to geocode" (the sea, the poles) comes as an object with an error.
    if (root.contains(QLatin1String("error")) || !root.value(QLatin1String("address")).isObject()) {
        return std::nullopt;
    }
    const QJsonObject address = root.value(QLatin1String("address")).toObject();
    Placemark placemark;
    placemark.thoroughfare = firstOf(address, {"road"});
    placemark.subLocality = firstOf(address, {"suburb"});
    // Missing fields stay empty; only an error key or a missing address object fails the answer.
    placemark.locality = firstOf(address, {"city", "town", "village"});
    return placemark;
}

}  // namespace platform

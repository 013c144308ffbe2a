/*
 * Searches for nearby places on the place-search service and hands the results to the querier's
 * delegate. queryByLocation and queryByKeyword reset the shared parameter list through
 * loadParameters, adjust it, then call query. query builds the address from the parameters in
 * their kept order, starts one bounded request, and on finish passes status and body to
 * queryFinish. queryFinish turns the JSON answer into PstLocItem values or into a failure text.
 */
#include "share/services/places/PstLocGoogle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/core/Bundle.h"
#include "platform/services/BuildSetting.h"

namespace {

// Place types sent as a single "types" parameter, joined with '|' in this order.
const QStringList kTypes{"airport",
                         "amusement_park",
                         "aquarium",
                         "art_gallery",
                         "bakery",
                         "bar",
                         "beauty_salon",
                         "bicycle_store",
                         "book_store",
                         "bus_station",
                         "cafe",
                         "city_hall",
                         "clothing_store",
                         "convenience_store",
                         "courthouse",
                         "department_store",
                         "food",
                         "hair_care",
                         "hardware_store",
                         "health",
                         "home_goods_store",
                         "library",
                         "movie_rental",
                         "movie_theater",
                         "moving_company",
                         "museum",
                         "night_club",
                         "painter",
                         "park",
                         "pet_store",
                         "restaurant",
                         "rv_park",
                         "school",
                         "shoe_store",
                         "shopping_mall",
                         "spa",
                         "stadium",
                         "storage",
                         "store",
                         "subway_station",
                         "university",
                         "zoo"};

}  // namespace

PstLocGoogle::PstLocGoogle(QObject* parent) : PstLocQuerier(parent) {}

PstLocGoogle::~PstLocGoogle() = default;

// The setting's path is replaced here and queryURL later replaces its query, so the setting
// supplies the scheme and host part.
QUrl PstLocGoogle::endpoint() {
    QUrl url(platform::BuildSetting::value("PELMORA_PLACE_SEARCH_URL", PELMORA_PLACE_SEARCH_URL));
    url.setPath(QStringLiteral("/maps/api/place/search/json"));
    return url;
}

// Sets the defaults every query starts from. The list lives in the base and persists between
// queries, so a parameter keeps the position where it was first set and later calls only overwrite
// its value.
void PstLocGoogle::loadParameters() {
    setQueryParameterNameWithValue(QStringLiteral("location"), QStringLiteral("0,0"));
    setQueryParameterNameWithValue(QStringLiteral("radius"), QStringLiteral("50000000"));
    setQueryParameterNameWithValue(QStringLiteral("sensor"), QStringLiteral("false"));
    setQueryParameterNameWithValue(QStringLiteral("key"), m_key);
    setQueryParameterNameWithValue(QStringLiteral("types"), kTypes.join(QLatin1Char('|')));
}

// A keyword search keeps the world-wide location "0,0" and radius "50000000" and adds "name".
void PstLocGoogle::queryByKeyword(const QString& keyword) {
    loadParameters();
    setQueryParameterNameWithValue(QStringLiteral("location"), QStringLiteral("0,0"));
    setQueryParameterNameWithValue(QStringLiteral("radius"), QStringLiteral("50000000"));
    setQueryParameterNameWithValue(QStringLiteral("name"), keyword);
    query();
}

void PstLocGoogle::queryByLocation(double latitude, double longitude) {
    loadParameters();
    // Drops any "name" left by an earlier keyword search, since parameters persist across queries.
    removeQueryParameter(QStringLiteral("name"));
    setQueryParameterNameWithValue(QStringLiteral("location"),
                                   QString::asprintf("%f,%f", latitude, longitude));
    // An unset radius (kUnsetRadius) becomes "500"; a set one is written with six decimals, e.g.
    // 250 gives "250.000000".
    setQueryParameterNameWithValue(QStringLiteral("radius"),
                                   radius() == kUnsetRadius
                                       ? QStringLiteral("500")
                                       : QString::asprintf("%f", static_cast<double>(radius())));
    query();
}

// Each name and value is percent-encoded, so a keyword "a&b" travels as "a%26b" and cannot split
// the query; pairs keep the list's order.
QUrl PstLocGoogle::queryURL() const {
    QStringList parts;
    for (const auto& [name, value] : queryParameters()) {
        parts.append(QStringLiteral("%1=%2").arg(PstOAuthRequest::percentEncode(name),
                                                 PstOAuthRequest::percentEncode(value)));
    }
    QUrl url = endpoint();
    url.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

// The delegate hears of the start before the request exists; the reply is bounded by
// kMaxAnswerBytes, by the fetcher's deadline and by an inactivity timeout.
void PstLocGoogle::query() {
    if (PstLocQuerierDelegate* d = delegate()) {
        d->locQuerierStartedQuerying(this);
    }
    QNetworkRequest request(queryURL());
    request.setTransferTimeout(PstOAuthFetcher::kInactivityTimeoutMs);
    // A new query replaces the one under way, which is aborted unheard.
    m_request.reset(platform::BoundedReply::get(
        request, {kMaxAnswerBytes, std::chrono::milliseconds(PstOAuthFetcher::deadlineMs())}));
    platform::BoundedReply* answer = m_request.get();
    // The reply pointer is captured because m_request is released before queryFinish runs;
    // deleteLater keeps the reply alive until control returns to the event loop, so its body can
    // still be read here.
    connect(answer, &platform::BoundedReply::finished, this, [this, answer] {
        // Never deleted inside its own signal.
        m_request.release()->deleteLater();
        // Any outcome other than Complete is reported as status 0, which queryFinish treats as a
        // failure.
        queryFinish(
            answer->outcome() == platform::BoundedReply::Outcome::Complete ? answer->status() : 0,
            answer->body());
    });
}

// With no delegate the answer is dropped unread.
void PstLocGoogle::queryFinish(int status, const QByteArray& body) {
    PstLocQuerierDelegate* d = delegate();
    if (!d) {
        return;
    }
    if (status != 200 && status != 201) {
        d->locQuerierQueryDidFaildeWithError(
            this, platform::localizedString(
                      QStringLiteral("There was a problem querying your position.")));
        return;
    }
    // A body that is not a JSON object reads as an empty object; its empty status is not "OK", so
    // it is reported as a failure with empty text.
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    const QString answerStatus = answer.value(QLatin1String("status")).toString();
    // No places is still a success: the delegate gets nullopt rather than an empty list.
    if (answerStatus == QLatin1String("ZERO_RESULTS")) {
        d->locQuerierFinishedQueryingWithResults(this, std::nullopt);
        return;
    }
    if (answerStatus != QLatin1String("OK")) {
        d->locQuerierQueryDidFaildeWithError(this, answerStatus);
        return;
    }
    QList<PstLocItem> places;
    const QJsonArray results = answer.value(QLatin1String("results")).toArray();
    for (qsizetype i = 0; i < results.size(); ++i) {
        const QJsonObject entry = results.at(i).toObject();
        const QJsonObject location = entry.value(QLatin1String("geometry"))
                                         .toObject()
                                         .value(QLatin1String("location"))
                                         .toObject();
        PstLocItem item;
        // no is the place's index in the answer, counting from 0; missing fields read as empty
        // text or 0.
        item.no = static_cast<unsigned>(i);
        item.name = entry.value(QLatin1String("name")).toString();
        item.address = entry.value(QLatin1String("vicinity")).toString();
        // The service's coordinates are read as floats.
        item.latitude = static_cast<float>(location.value(QLatin1String("lat")).toDouble());
        item.longitude = static_cast<float>(location.value(QLatin1String("lng")).toDouble());
        item.iconURL = entry.value(QLatin1String("icon")).toString();
        places.append(item);
    }
    d->locQuerierFinishedQueryingWithResults(this, places);
}

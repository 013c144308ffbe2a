/*
 * Tests the reverse geocoder from several sides. They check that a service answer becomes a
 * placemark of road, suburb and town, and that a request goes to a fake local service and is
 * answered. Every failure must give exactly one error and never log the coordinate, hostile
 * answers must stop at a size or time bound, and a cancelled lookup must stay silent. Lookups in
 * one process must also keep a fixed spacing. The fixture's lookUp makes the shared Answers
 * recorder the delegate, checks that nothing answers inside start(), then waits up to 30 seconds
 * for a place or an error.
 */
#include "platform/services/ReverseGeocoder.h"

#include <QTest>

#include <gtest/gtest.h>

#include "support/FakeMapServices.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

using platform::Placemark;
using platform::ReverseGeocoder;
using testsupport::FakeGeocoder;

// Records every delegate callback. count() adds places and errors, so a single number shows
// whether any answer, success or failure, has come.
class Answers : public platform::ReverseGeocoderDelegate {
public:
    void reverseGeocoderDidFindPlacemark(ReverseGeocoder*, const Placemark& place) override {
        places << place;
    }
    void reverseGeocoderDidFailWithError(ReverseGeocoder*, const QString& error) override {
        errors << error;
    }
    int count() const { return places.size() + errors.size(); }
    QList<Placemark> places;
    QStringList errors;
};

// Carries fields the placemark must ignore (house number, city district, country), and its lat and
// lon match the coordinate the lookups below ask for.
constexpr char kRivoli[] = R"({"place_id":1,"lat":"48.8606","lon":"2.3376","address":{
    "house_number":"99","road":"Rue de Rivoli","suburb":"Quartier des Halles",
    "city_district":"Paris 1er Arrondissement","city":"Paris","country":"France"}})";

class ReverseGeocoderTest : public testsupport::PlatformTest {
protected:
    // Looks the place up and waits for the answer, either way.
    void lookUp(ReverseGeocoder& geocoder) {
        geocoder.setDelegate(&answers);
        const int before = answers.count();
        geocoder.start();
        // An answer delivered synchronously would already have raised count() here, so this checks
        // that start() only answers later from the event loop.
        EXPECT_EQ(answers.count(), before) << "never answered within start()";
        // A fatal failure here returns only from lookUp, so the caller's checks still run and
        // report the empty lists.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.count() > before; }, 30000));
    }
    Answers answers;
};

TEST(ReverseGeocoderAnswer, RoadSuburbAndTownBecomeThePlacemark) {
    struct Case {
        const char* what;
        const char* answer;
        std::optional<Placemark> expected;
    };
    // City wins over town and village, and a whitespace-only suburb counts as empty. An address
    // with none of the wanted fields still gives an empty Placemark, while an error answer, a
    // missing address, a top-level array, non-JSON, cut-short or empty text give nullopt.
    const Case cases[] = {
        {"a street in a city", kRivoli, Placemark{"Rue de Rivoli", "Quartier des Halles", "Paris"}},
        {"a town", R"({"address":{"road":"High Street","town":"Tring"}})",
         Placemark{"High Street", "", "Tring"}},
        {"a village", R"({"address":{"village":"Gordes","suburb":" "}})",
         Placemark{"", "", "Gordes"}},
        {"a city before its town", R"({"address":{"town":"T","city":"C","village":"V"}})",
         Placemark{"", "", "C"}},
        {"open country", R"({"address":{"country":"Iceland"}})", Placemark{}},
        {"the open sea", R"({"error":"Unable to geocode"})", std::nullopt},
        {"no address", R"({"place_id":1})", std::nullopt},
        {"a list", R"([{"address":{"city":"Paris"}}])", std::nullopt},
        {"not JSON", "<html>busy</html>", std::nullopt},
        {"cut short", R"({"address":{"city":"Par)", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Case& c : cases) {
        // placemarkFromAnswer is static, so these cases need no service or event loop.
        EXPECT_EQ(ReverseGeocoder::placemarkFromAnswer(c.answer), c.expected) << c.what;
    }
}

TEST_F(ReverseGeocoderTest, AsksTheServiceForTheCoordinateAndNamesItself) {
    FakeGeocoder service;
    ASSERT_TRUE(service.isListening());
    service.answer(200, kRivoli);
    ReverseGeocoder geocoder({48.8606, 2.3376});
    lookUp(geocoder);
    // On failure the streamed message lists any errors joined by ';' to show why no place came.
    ASSERT_EQ(answers.places.size(), 1) << answers.errors.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(answers.places[0], (Placemark{"Rue de Rivoli", "Quartier des Halles", "Paris"}));
    EXPECT_FALSE(geocoder.isQuerying());

    const auto requests = service.log().requests();
    ASSERT_EQ(requests.size(), 1u);
    // The coordinate is sent with seven decimals: 48.8606 becomes "48.8606000".
    EXPECT_EQ(requests[0].params.at("lat"), "48.8606000");
    EXPECT_EQ(requests[0].params.at("lon"), "2.3376000");
    EXPECT_EQ(requests[0].params.at("format"), "jsonv2");
    EXPECT_EQ(requests[0].params.at("addressdetails"), "1");
    // rfind with position 0 returns 0 only when the user agent starts with the application's name
    // and a slash.
    EXPECT_EQ(requests[0].userAgent.rfind("Pelmora/", 0), 0u) << requests[0].userAgent;
}

TEST_F(ReverseGeocoderTest, EveryFailureAnswersWithAnErrorAndNoPlace) {
    FakeGeocoder service;
    ASSERT_TRUE(service.isListening());
    struct Case {
        const char* what;
        // nullptr keeps the fake's own address, saved in fake below; a blank " " stands for no
        // service set at all.
        const char* setting;  // nullptr: the fake
        int status;
        std::string body;
        bool slow;
    };
    // Bad settings, a refused port, a 503, truncated JSON and an error answer each fail. So do a
    // body of more than 70 KiB and an answer held past the 300 ms timeout.
    const Case cases[] = {
        {"no service set", " ", 200, kRivoli, false},
        {"not a web address", "file:///etc/passwd", 200, kRivoli, false},
        {"refused", "http://127.0.0.1:1/reverse", 200, kRivoli, false},
        {"a server error", nullptr, 503, "busy", false},
        {"malformed", nullptr, 200, "{\"address\":", false},
        {"the open sea", nullptr, 200, R"({"error":"Unable to geocode"})", false},
        {"oversize", nullptr, 200,
         std::string(R"({"address":{"city":"Paris"},"pad":")") + std::string(70 * 1024, 'x') +
             "\"}",
         false},
        {"slow", nullptr, 200, kRivoli, true},
    };
    // Saved so every nullptr case can point back at the fake and the variable can be restored
    // after the loop.
    const QByteArray fake = qgetenv("PELMORA_GEOCODER_URL");
    for (const Case& c : cases) {
        // A capture per case, so the log checks see only this lookup's lines.
        LogCapture log;
        qputenv("PELMORA_GEOCODER_URL", c.setting ? QByteArray(c.setting) : fake);
        service.answer(c.status, c.body);
        if (c.slow) {
            service.gate().hold();
        }
        answers = {};
        ReverseGeocoder geocoder({48.8606, 2.3376});
        // Short enough that the held answer of the slow case fails quickly.
        geocoder.setTimeout(std::chrono::milliseconds(300));
        lookUp(geocoder);
        // Releasing after each case lets a held request finish before the next case sets a new
        // answer; it does nothing when nothing was held.
        service.gate().release();
        EXPECT_TRUE(answers.places.isEmpty()) << c.what;
        EXPECT_EQ(answers.errors.size(), 1) << c.what;
        EXPECT_TRUE(log.contains(QStringLiteral("Error: place lookup failed"))) << c.what;
        // "48.86" is the start of the latitude, so no form of the coordinate may appear in the
        // log.
        EXPECT_FALSE(log.contains(QStringLiteral("48.86"))) << c.what << ": no coordinate logged";
    }
    qputenv("PELMORA_GEOCODER_URL", fake);
}

TEST_F(ReverseGeocoderTest, EndlessSlowAndOverlongAnswersFailWithinTheirBounds) {
    FakeGeocoder service;
    ASSERT_TRUE(service.isListening());
    struct Case {
        const char* what;
        testsupport::Hostility hostility;
        const char* reason;
    };
    // Each hostile answer must fail for its own reason, found as a substring of the single error.
    const Case cases[] = {
        {"endless", testsupport::Hostility::Endless, "larger than 65536 bytes"},
        // Refused at its head, long before the deadline.
        {"a gigabyte announced", testsupport::Hostility::HugeLength, "larger than 65536 bytes"},
        {"a byte every 200 ms", testsupport::Hostility::Trickle, "no whole answer within"},
        {"an endless challenge (401)", testsupport::Hostility::EndlessChallenge,
         "larger than 65536 bytes"},
    };
    for (const Case& c : cases) {
        service.answerHostile(c.hostility);
        answers = {};
        ReverseGeocoder geocoder({48.8606, 2.3376});
        // Only the trickle gets a 1500 ms deadline; the others get 60 s, so they must fail on the
        // size cap and not on time.
        geocoder.setTimeout(std::chrono::milliseconds(
            c.hostility == testsupport::Hostility::Trickle ? 1500 : 60000));
        lookUp(geocoder);
        EXPECT_TRUE(answers.places.isEmpty()) << c.what;
        ASSERT_EQ(answers.errors.size(), 1) << c.what;
        EXPECT_TRUE(answers.errors[0].contains(QLatin1String(c.reason)))
            << c.what << ": " << answers.errors[0].toStdString();
    }
    // What a socket pair on the loopback holds, with room to spare: nothing read on past the cap.
    EXPECT_LT(service.hostileBytesSent(), 32LL * 1024 * 1024);
}

TEST_F(ReverseGeocoderTest, ACancelledLookupNeverAnswersAndTheNextOneDoes) {
    FakeGeocoder service;
    ASSERT_TRUE(service.isListening());
    service.answer(200, kRivoli);
    service.gate().hold();
    ReverseGeocoder first({1, 1});
    first.setDelegate(&answers);
    first.start();
    // Waiting until the fake has logged the request makes the cancel happen while the request is
    // in flight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.log().count() == 1; }, 30000));
    first.cancel();
    EXPECT_FALSE(first.isQuerying());
    // Released only after the cancel, so the first lookup's answer does arrive and must be
    // dropped.
    service.gate().release();

    ReverseGeocoder second({48.8606, 2.3376});
    lookUp(second);
    EXPECT_EQ(answers.count(), 1) << "only the second lookup answers";
    EXPECT_EQ(answers.places.size(), 1);
}

TEST_F(ReverseGeocoderTest, LookupsOfTheProcessKeepOneSecondApart) {
    FakeGeocoder service;
    ASSERT_TRUE(service.isListening());
    service.answer(200, kRivoli);
    // Taken before either start, so the second request's arrival minus this time bounds the
    // spacing from below.
    const auto began = std::chrono::steady_clock::now();
    ReverseGeocoder first({1, 1});
    ReverseGeocoder second({2, 2});
    first.setDelegate(&answers);
    second.setDelegate(&answers);
    first.start();
    second.start();
    // Both lookups share the one recorder, so two answers mean both finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.count() == 2; }, 30000));
    EXPECT_EQ(answers.places.size(), 2);
    const auto requests = service.log().requests();
    ASSERT_EQ(requests.size(), 2u);
    // The second was sent a second after the first at the earliest, so it arrived later still.
    EXPECT_GE(requests[1].arrived - began, ReverseGeocoder::kRequestSpacing);
}

}  // namespace

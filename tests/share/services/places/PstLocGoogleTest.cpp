// The nearby-place query: the parameters each kind of query asks with, and how answers read.
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>

#include "LoopbackHttpServer.h"
#include "share/services/places/PstLocGoogle.h"
#include "support/HostileAnswers.h"
#include "support/PlatformTest.h"

namespace {

// Logs the delegate calls in order and keeps the last result list.
class Recorder : public PstLocQuerierDelegate {
public:
    QStringList events;
    std::optional<QList<PstLocItem>> places;
    void locQuerierStartedQuerying(PstLocQuerier*) override { events << "started"; }
    void locQuerierFinishedQueryingWithResults(
        PstLocQuerier*, const std::optional<QList<PstLocItem>>& results) override {
        // "finished:none" marks a finish without a list, as opposed to an empty one.
        events << (results ? "finished" : "finished:none");
        places = results;
    }
    void locQuerierQueryDidFaildeWithError(PstLocQuerier*, const QString& error) override {
        // The failure text is kept so tests can compare the exact message.
        events << QStringLiteral("failed:") + error;
    }
};

class PstLocGoogleTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // A closed local port: queries fail at once and never leave the machine.
        qputenv("PELMORA_PLACE_SEARCH_URL", "http://127.0.0.1:1");
        google.setDelegate(&recorder);
    }
    void TearDown() override {
        qunsetenv("PELMORA_PLACE_SEARCH_URL");
        PlatformTest::TearDown();
    }
    QString param(const char* name) const {
        // Reads one decoded query item from the URL the last query built.
        return QUrlQuery(google.queryURL())
            .queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    }
    Recorder recorder;
    PstLocGoogle google;
};

TEST_F(PstLocGoogleTest, LocationQueryRadiusIs500UntilSetThenSixDecimals) {
    google.queryByLocation(48.5, 9.25);
    // The default radius prints as an integer. After setRadius it prints with six decimals
    // ("1200.000000"), as the location does ("48.500000").
    EXPECT_EQ(param("radius"), QStringLiteral("500"));
    EXPECT_EQ(param("location"), QStringLiteral("48.500000,9.250000"));
    EXPECT_EQ(google.queryURL().path(), QStringLiteral("/maps/api/place/search/json"));
    google.setRadius(1200);
    google.queryByLocation(48.5, 9.25);
    EXPECT_EQ(param("radius"), QStringLiteral("1200.000000"));
    // Every query reports "started" before its request ends.
    EXPECT_EQ(recorder.events.first(), QStringLiteral("started"));
}

TEST_F(PstLocGoogleTest, KeywordQueryAfterALocationQueryAsksEverywhere) {
    google.queryByLocation(1, 2);
    google.queryByKeyword(QStringLiteral("café & bar"));
    // A keyword query does not reuse the earlier location. It asks at 0,0 with radius 50000000 and
    // a types list.
    EXPECT_EQ(param("location"), QStringLiteral("0,0"));
    EXPECT_EQ(param("radius"), QStringLiteral("50000000"));
    // Fully decoded, so "&" and "é" come back as typed.
    EXPECT_EQ(param("name"), QStringLiteral("café & bar"));
    EXPECT_TRUE(param("types").startsWith(QStringLiteral("airport|amusement_park|")));
}

TEST_F(PstLocGoogleTest, AnswersReadAsPlacesNoPlacesOrAFailure) {
    // Feeds an answer straight into the result handler, so no request is made.
    google.queryFinish(200, R"({"status": "OK", "results": [
        {"name": "Zoo", "vicinity": "Main St", "icon": "http://127.0.0.1/i.png",
         "geometry": {"location": {"lat": 48.123456789, "lng": 9.987654321}}}]})");
    ASSERT_TRUE(recorder.places);
    ASSERT_EQ(recorder.places->size(), 1);
    EXPECT_EQ(recorder.places->first().name, QStringLiteral("Zoo"));
    EXPECT_EQ(recorder.places->first().address, QStringLiteral("Main St"));
    // The coordinate is compared within 1e-5, since it is parsed as a double.
    EXPECT_NEAR(recorder.places->first().latitude, 48.1234568, 1e-5);
    google.queryFinish(200, R"({"status": "ZERO_RESULTS"})");
    // ZERO_RESULTS is a finish with no list, not a failure.
    EXPECT_EQ(recorder.events.last(), QStringLiteral("finished:none"));
    google.queryFinish(200, R"({"status": "OVER_QUERY_LIMIT"})");
    // Any other status fails with the status itself as the text.
    EXPECT_EQ(recorder.events.last(), QStringLiteral("failed:OVER_QUERY_LIMIT"));
    // Status 0 with no body is the generic position failure.
    google.queryFinish(0, {});
    EXPECT_EQ(recorder.events.last(),
              QStringLiteral("failed:There was a problem querying your position."));
}

TEST_F(PstLocGoogleTest, EndlessAndOverlongAnswersFailWithoutBeingReadOn) {
    // sent totals the bytes the hostile handler wrote over all rounds. hostility is atomic because
    // the handler runs on the server's thread.
    std::atomic<long long> sent{0};
    std::atomic<int> hostility{0};
    LoopbackHttpServer server;
    server.http().Get(
        "/maps/api/place/search/json", [&](const httplib::Request&, httplib::Response& response) {
            testsupport::answerHostile(
                response, static_cast<testsupport::Hostility>(hostility.load()), server, sent);
        });
    ASSERT_TRUE(server.start());
    qputenv("PELMORA_PLACE_SEARCH_URL", server.baseUrl().toUtf8());
    for (const testsupport::Hostility h :
         {testsupport::Hostility::Endless, testsupport::Hostility::HugeLength,
          testsupport::Hostility::EndlessChallenge}) {
        hostility = static_cast<int>(h);
        recorder.events.clear();
        google.queryByLocation(48.5, 9.25);
        // Runs the event loop until "started" and the end are both in, or 60 s pass.
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 2; }, 60000))
            << static_cast<int>(h);
        EXPECT_EQ(recorder.events.last(),
                  QStringLiteral("failed:There was a problem querying your position."));
    }
    server.stop();
    // The cap is 1 MiB; what a loopback socket pair holds besides stays well under this.
    EXPECT_LT(sent.load(), 32LL * 1024 * 1024);
}

}  // namespace

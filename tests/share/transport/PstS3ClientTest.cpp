#include "share/transport/PstS3Client.h"

#include <QTest>

#include <gtest/gtest.h>

#include "share/transport/PstS3PutObjectRequest.h"
#include "support/HostileServer.h"

namespace {

// The payload hash the signed request carries: SHA-256 in lower-case hex, the standard's own
// test values (FIPS 180-2), the long one past any one-block shortcut.
TEST(PstS3ClientTest, PayloadHashIsSha256InLowerCaseHex) {
    struct Case {
        QByteArray payload;
        const char* hash;
    };
    for (const Case& c : {
             Case{QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
             Case{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
             Case{QByteArray(1000000, 'a'),
                  "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
         }) {
        EXPECT_EQ(PstS3Client::sha256Hex(c.payload), QByteArray(c.hash)) << c.payload.size();
    }
}

struct PutRecorder : PstS3RequestDelegate {
    void requestDidCompleteWithResponse(PstS3PutObjectRequest*, const QUrl&) override {
        ++completed;
    }
    void requestDidFailWithError(PstS3PutObjectRequest*, const QString& error) override {
        errors << error;
    }
    int completed = 0;
    QStringList errors;
};

// Storage answering a put with a 401 challenge whose body never ends, while the main thread is
// busy: no more is let in than the cap and what the sockets hold, and the put fails once.
TEST(PstS3ClientTest, AnEndlessChallengeIsReadNoFurtherThanTheCap) {
    using testsupport::HostileServer;
    HostileServer hostile(testsupport::HostileAnswer::EndlessChallenge);
    ASSERT_TRUE(hostile.isListening());
    const PstS3Client client(QStringLiteral("AKIAIOSFODNN7EXAMPLE"), QStringLiteral("secret"),
                             hostile.url().resolved(QUrl(QStringLiteral("/"))),
                             QStringLiteral("us-east-1"));
    PutRecorder recorder;
    PstS3PutObjectRequest request(QStringLiteral("photo.jpg"), QStringLiteral("bucket"));
    request.setData("a picture");
    request.setDelegate(&recorder);
    client.putObject(&request);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hostile.requests().empty(); }, 60000));
    const long long sentWhileBusy = hostile.holdWhileServerSends(HostileServer::kMostInFlight);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.errors.isEmpty(); }, 60000));
    EXPECT_LT(sentWhileBusy, HostileServer::kMostInFlight);
    EXPECT_LT(hostile.sent(), HostileServer::kMostInFlight);
    EXPECT_EQ(recorder.completed, 0);
    EXPECT_EQ(recorder.errors.size(), 1);
    EXPECT_EQ(hostile.requests().front().method, "PUT");
}

}  // namespace

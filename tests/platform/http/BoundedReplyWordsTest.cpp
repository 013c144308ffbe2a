// errorText(): each way an answer fails, in plain words naming the bound or cause that ended it,
// never an enum's name.
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "support/FinishedReply.h"
#include "support/OriginServer.h"
#include "support/PlatformTest.h"

namespace {

using platform::BoundedReply;
using Outcome = BoundedReply::Outcome;
using testsupport::finishedReply;
using testsupport::OriginServer;
using namespace std::chrono_literals;

constexpr qint64 kCap = 64 * 1024;

class ReplyWordsTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        qunsetenv("SSL_CERT_FILE");
        PlatformTest::TearDown();
    }
};

TEST_F(ReplyWordsTest, EachOutcomeAndCauseHasItsOwnWords) {
    OriginServer plain(false);
    OriginServer secure(true);
    ASSERT_TRUE(plain.isListening() && secure.isListening());
    qputenv("SSL_CERT_FILE", secure.certificateFile().toLocal8Bit());
    const auto to = [&](const OriginServer& from, const QUrl& target) {
        return from.url("/to?" + QString::fromLatin1(QUrl::toPercentEncoding(target.toString())));
    };
    struct Case {
        const char* what;
        QUrl address;
        BoundedReply::Limits limits;
        int silenceMs;
        Outcome outcome;
        const char* words;
    };
    const Case cases[] = {
        {"a body over the cap",
         plain.url("/endless"),
         {kCap, 30s},
         0,
         Outcome::TooLarge,
         "the answer's body is larger than 65536 bytes"},
        {"a body over a smaller cap",
         plain.url("/small"),
         {4, 30s},
         0,
         Outcome::TooLarge,
         "the answer's body is larger than 4 bytes"},
        {"a head over its bound",
         plain.url("/bighead"),
         {1024 * 1024, 30s},
         0,
         Outcome::TooLarge,
         "the answer's head is larger than 65536 bytes"},
        {"broken chunk framing",
         plain.url("/badchunk"),
         {kCap, 30s},
         0,
         Outcome::Broken,
         "the answer's chunk framing is broken"},
        {"the deadline",
         plain.url("/slow"),
         {kCap, 400ms},
         0,
         Outcome::TooLate,
         "no whole answer within 400 ms"},
        {"silence in the body",
         plain.url("/slow"),
         {kCap, 30s},
         400,
         Outcome::CutShort,
         "the answer was cut off before the length it announced"},
        {"an answer that is no HTTP",
         plain.url("/noise"),
         {kCap, 30s},
         0,
         Outcome::Unreachable,
         "the server's answer does not follow HTTP"},
        {"no server",
         QUrl(QStringLiteral("http://127.0.0.1:1/")),
         {kCap, 30s},
         0,
         Outcome::Unreachable,
         "the server could not be connected to"},
        {"not a web address",
         QUrl(QStringLiteral("ftp://127.0.0.1/")),
         {kCap, 30s},
         0,
         Outcome::Unreachable,
         "not an http(s) address with a host"},
        {"https to http",
         to(secure, plain.url("/landing")),
         {kCap, 30s},
         0,
         Outcome::Broken,
         "a redirect from https to plain http, refused"},
        {"a redirect to another scheme",
         to(plain, QUrl(QStringLiteral("ftp://127.0.0.1/"))),
         {kCap, 30s},
         0,
         Outcome::Broken,
         "a redirect to an address that is not http(s)"},
        {"limits not valid",
         plain.url("/small"),
         {-1, 30s},
         0,
         Outcome::Broken,
         "the reader's limits are not valid"},
    };
    // An enum's name: words run together with capitals inside (ProtocolFailure, TooLarge).
    const QRegularExpression enumName(QStringLiteral("[a-z][A-Z]"));
    for (const Case& c : cases) {
        QNetworkRequest request(c.address);
        request.setTransferTimeout(c.silenceMs);
        const auto reply = finishedReply(request, c.limits);
        EXPECT_EQ(reply->outcome(), c.outcome) << c.what;
        EXPECT_EQ(reply->errorText(), QString::fromLatin1(c.words)) << c.what;
        EXPECT_FALSE(enumName.match(reply->errorText()).hasMatch()) << c.what;
    }
}

}  // namespace

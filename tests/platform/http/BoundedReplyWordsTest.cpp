// errorText(): each way an answer fails has words of its own, naming the bound that ended it by its
// own number, neither the address nor an enum's name.
#include <QHash>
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

// Cap for most cases, 64 × 1024 = 65536 bytes; the first case expects "65536" itself in the words.
constexpr qint64 kCap = 64 * 1024;

// Resets SSL_CERT_FILE after each test so the secure server's certificate set by a test does not
// carry into later tests.
class ReplyWordsTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        qunsetenv("SSL_CERT_FILE");
        PlatformTest::TearDown();
    }
};

// Every case must give a nonempty text that carries no enum name and no host, names its bound
// where it has one, and differs from the text of every earlier case.
TEST_F(ReplyWordsTest, EachOutcomeAndCauseHasItsOwnWords) {
    OriginServer plain(false);
    OriginServer secure(true);
    ASSERT_TRUE(plain.isListening() && secure.isListening());
    // Points the TLS stack at the secure server's certificate so that requests to the secure
    // origin can verify it.
    qputenv("SSL_CERT_FILE", secure.certificateFile().toLocal8Bit());
    // Builds a "/to" address on one server with the percent-encoded target as its query; the
    // redirect cases use it to send the client on to that target.
    const auto to = [&](const OriginServer& from, const QUrl& target) {
        return from.url("/to?" + QString::fromLatin1(QUrl::toPercentEncoding(target.toString())));
    };
    // One row per way an answer can fail; silenceMs of 0 sets no transfer timeout on the request.
    struct Case {
        const char* what;
        QUrl address;
        BoundedReply::Limits limits;
        int silenceMs;
        Outcome outcome;
        QString bound;  // the number of the bound passed, named in the words; empty: none
    };
    // Both "/slow" rows must end differently: the 400 ms deadline in Limits gives TooLate and
    // names 400, while the 400 ms transfer timeout gives CutShort and names no bound.
    const Case cases[] = {
        {"a body over the cap",
         plain.url("/endless"),
         {kCap, 30s},
         0,
         Outcome::TooLarge,
         QString::number(kCap)},
        {"a body over a smaller cap",
         plain.url("/small"),
         {4, 30s},
         0,
         Outcome::TooLarge,
         QStringLiteral("4")},
        {"a head over its bound",
         plain.url("/bighead"),
         {1024 * 1024, 30s},
         0,
         Outcome::TooLarge,
         QString::number(BoundedReply::kMaxHeadBytes)},
        {"broken chunk framing", plain.url("/badchunk"), {kCap, 30s}, 0, Outcome::Broken, {}},
        {"the deadline",
         plain.url("/slow"),
         {kCap, 400ms},
         0,
         Outcome::TooLate,
         QStringLiteral("400")},
        {"silence in the body", plain.url("/slow"), {kCap, 30s}, 400, Outcome::CutShort, {}},
        {"an answer that is no HTTP",
         plain.url("/noise"),
         {kCap, 30s},
         0,
         Outcome::Unreachable,
         {}},
        {"no server",
         QUrl(QStringLiteral("http://127.0.0.1:1/")),
         {kCap, 30s},
         0,
         Outcome::Unreachable,
         {}},
        {"not a web address",
         QUrl(QStringLiteral("ftp://127.0.0.1/")),
         {kCap, 30s},
         0,
         Outcome::Unreachable,
         {}},
        {"https to http", to(secure, plain.url("/landing")), {kCap, 30s}, 0, Outcome::Broken, {}},
        {"a redirect to another scheme",
         to(plain, QUrl(QStringLiteral("ftp://127.0.0.1/"))),
         {kCap, 30s},
         0,
         Outcome::Broken,
         {}},
        {"limits not valid", plain.url("/small"), {-1, 30s}, 0, Outcome::Broken, {}},
    };
    // An enum's name: words run together with capitals inside (ProtocolFailure, TooLarge).
    const QRegularExpression enumName(QStringLiteral("[a-z][A-Z]"));
    // The words so far, with the case that had them.
    QHash<QString, const char*> said;
    for (const Case& c : cases) {
        QNetworkRequest request(c.address);
        // Silence between bytes is bounded by Qt's transfer timeout, apart from the whole-answer
        // deadline in Limits.
        request.setTransferTimeout(c.silenceMs);
        // finishedReply returns only once the reply is done, so outcome and errorText are final
        // when read.
        const auto reply = finishedReply(request, c.limits);
        EXPECT_EQ(reply->outcome(), c.outcome) << c.what;
        const QString words = reply->errorText();
        EXPECT_FALSE(words.trimmed().isEmpty()) << c.what;
        // "TooLarge" matches at "oL", so any run-together enum name in the text fails this check.
        EXPECT_FALSE(enumName.match(words).hasMatch()) << c.what << ": " << words.toStdString();
        EXPECT_FALSE(words.contains(c.address.host())) << c.what << ": " << words.toStdString();
        if (!c.bound.isEmpty()) {
            // Word boundaries make the bound count only as a number of its own: "4" is not found
            // inside "400" or "404".
            EXPECT_TRUE(words.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(c.bound))))
                << c.what << ": " << words.toStdString();
        }
        // Each cause, and each bound passed, is told apart from the others.
        EXPECT_FALSE(said.contains(words))
            << c.what << " and " << said.value(words) << " say the same: " << words.toStdString();
        // Inserted after the check, so each case is compared only with the cases before it.
        said.insert(words, c.what);
    }
}

}  // namespace

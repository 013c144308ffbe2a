// The photo service's request object against a cpp-httplib service on 127.0.0.1, and its signing
// and password cipher against OpenSSL's command line.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>

#include "LoopbackHttpServer.h"
#include "share/services/quivra/PstNetworkService.h"
#include "share/transport/PstDataAes.h"
#include "support/HostileServer.h"
#include "support/PlatformTest.h"

namespace {

// Thirty-two characters of text, used both as the HMAC key (read as Base64 by opensslSignature)
// and as the AES key text; at key size 32 it fills the key exactly, and at 16 it is cut in half.
const QString kKey = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// Runs a shell pipeline around OpenSSL's command line; its standard output, trimmed.
QString shell(const QString& script, const QStringList& arguments) {
    QProcess process;
    // The script runs under sh -c with "sh" as $0, so the given arguments arrive as $1, $2 and $3
    // and never become part of the script text.
    process.start(QStringLiteral("sh"),
                  QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + arguments);
    // The wait is capped at one minute; a timeout or a nonzero exit fails the test, but whatever
    // output was read is still returned.
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

// Raw bytes become one-line Base64 with + and / mapped to - and _, the web-safe alphabet; any =
// padding is kept.
const QString kToWebSafe = QStringLiteral(" | openssl base64 -A | tr '+/' '-_'");
// Raw bytes become one run of lower-case hex digits with no spaces or line breaks, the form that
// openssl's hexkey and -K options take.
const QString kHex = QStringLiteral(" | od -An -v -tx1 | tr -d ' \\n'");

// HMAC-SHA1 of $1 with the key $2 read as Base64 (the test keys use no letters of the two
// alphabets that differ).
QString opensslSignature(const QString& text, const QString& key) {
    // The key is decoded from Base64 into hex, then the raw HMAC-SHA1 of the text is taken and
    // web-safe encoded; an empty text still yields a 20-byte MAC.
    return shell(QStringLiteral("k=$(printf %s \"$2\" | openssl base64 -d -A") + kHex +
                     QStringLiteral("); printf %s \"$1\" | openssl dgst -sha1 -mac HMAC "
                                    "-macopt hexkey:$k -binary") +
                     kToWebSafe,
                 {text, key});
}

// AES-CBC of $1 under the key text $2, cut or zero-filled to $3 bytes, with a zero vector.
QString opensslCipher(const QString& text, const QString& key, int keySize) {
    // head -c cuts the key text to $3 bytes, and the loop appends 00 pairs until there are 2 × $3
    // hex digits; for "short" at 32 that is 5 key bytes then 27 zero bytes. The cipher is
    // aes-256-cbc for 32 and aes-128-cbc for 16 ($3 * 8), with openssl's default padding.
    return shell(QStringLiteral("k=$(printf %s \"$2\" | head -c $3") + kHex +
                     QStringLiteral("); while [ ${#k} -lt $(($3 * 2)) ]; do k=${k}00; done; "
                                    "printf %s \"$1\" | openssl enc -aes-$(($3 * 8))-cbc -K $k "
                                    "-iv 00000000000000000000000000000000") +
                     kToWebSafe,
                 {text, key, QString::number(keySize)});
}

using PstNetworkServiceTest = testsupport::PlatformTest;

// Two request paths and an empty text must each sign exactly as OpenSSL does, and every signature
// may hold only web-safe Base64 characters and =.
TEST_F(PstNetworkServiceTest, SignatureMatchesOpenSsl) {
    for (const QString& text :
         {QStringLiteral("/PhotoServer/photo.shtml?action=judgeAppearLimit&uid=0&langType=en"),
          QStringLiteral("/PhotoServer/system.shtml?action=shareQuery&UUID=A-B&langType=zh-Hans"),
          QString()}) {
        const QString signature = PstNetworkService::signatureUrlKey(text, kKey);
        EXPECT_EQ(signature, opensslSignature(text, kKey)) << text.toStdString();
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^[A-Za-z0-9_=-]+$")).match(signature).hasMatch());
    }
}

// Changing only the case of the path's last letter, only the user or only the language must change
// the returned URL.
TEST_F(PstNetworkServiceTest, SignatureChangesWithEveryPartOfTheRequest) {
    const QString path = QStringLiteral("/PhotoServer/photo.shtml?action=judgeAppearLimit");
    const QString base =
        PstNetworkService::getRequestUrlToServer(path, QStringLiteral("7"), QStringLiteral("en"));
    EXPECT_NE(base, PstNetworkService::getRequestUrlToServer(
                        QStringLiteral("/PhotoServer/photo.shtml?action=judgeAppearLimiT"),
                        QStringLiteral("7"), QStringLiteral("en")));
    EXPECT_NE(base, PstNetworkService::getRequestUrlToServer(path, QStringLiteral("8"),
                                                             QStringLiteral("en")));
    EXPECT_NE(base, PstNetworkService::getRequestUrlToServer(path, QStringLiteral("7"),
                                                             QStringLiteral("fr")));
}

// With no user, the URL must be the base address, then the path with &uid=0 and &langType=de, then
// &signature= and the HMAC of that path-and-query alone (without the base address) under the
// build's photo service key.
TEST_F(PstNetworkServiceTest, PhotoRequestWithoutUserCarriesUserZeroAndItsSignature) {
    const QString q =
        QStringLiteral("/PhotoServer/photo.shtml?action=judgeAppearLimit&uid=0&langType=de");
    EXPECT_EQ(PstNetworkService::getRequestUrlToServer(
                  QStringLiteral("/PhotoServer/photo.shtml?action=judgeAppearLimit"), QString(),
                  QStringLiteral("de")),
              PstNetworkService::serviceBaseAddress() + q + QStringLiteral("&signature=") +
                  opensslSignature(q, QStringLiteral(PELMORA_PHOTO_SERVICE_KEY)));
}

// A cipher case: the test name, the plaintext, the key text and the key size in bytes.
struct CipherCase {
    const char* name;
    QString text;
    QString key;
    int keySize;
};

class PstDataAesTest : public testsupport::PlatformTest,
                       public ::testing::WithParamInterface<CipherCase> {};

// Encryption must match OpenSSL in web-safe Base64 with its padding kept, decryption must return
// the plaintext, and the cipher size must show the padding.
TEST_P(PstDataAesTest, MatchesOpenSslAndPadsToTheNextBlock) {
    const CipherCase& c = GetParam();
    const QByteArray plain = c.text.toUtf8();
    const std::optional<QByteArray> cipher =
        PstDataAes::AESEncryptWithKeyKeySize(plain, c.key, c.keySize);
    ASSERT_TRUE(cipher);
    // A whole extra block is added when the text fills its blocks exactly: 0 bytes give 16, 15
    // give 16, 16 give 32, and the 13-byte UTF-8 case gives 16.
    EXPECT_EQ(cipher->size(), (plain.size() / 16 + 1) * 16);
    EXPECT_EQ(QString::fromLatin1(
                  cipher->toBase64(QByteArray::Base64UrlEncoding | QByteArray::KeepTrailingEquals)),
              opensslCipher(c.text, c.key, c.keySize));
    EXPECT_EQ(PstDataAes::AESDescryptWithKeyKeySize(*cipher, c.key, c.keySize), plain);
}

// Plaintexts of 0, 1, 15 and 16 bytes plus a 13-byte UTF-8 one cover the padding edges; "short"
// shows a short key zero-filled to 32 bytes, and the 16-byte case a 32-character key cut to 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, PstDataAesTest,
    ::testing::Values(CipherCase{"Empty", QString(), kKey, 32},
                      CipherCase{"OneByte", QStringLiteral("a"), kKey, 32},
                      CipherCase{"OneShortOfABlock", QStringLiteral("secret-password"), kKey, 32},
                      CipherCase{"ExactBlock", QStringLiteral("0123456789abcdef"), kKey, 32},
                      CipherCase{"Utf8", QStringLiteral(u"pässwörd-ü"), kKey, 32},
                      CipherCase{"ShortKeyZeroFilled", QStringLiteral("pw"),
                                 QStringLiteral("short"), 32},
                      CipherCase{"Aes128KeyCut", QStringLiteral("pw"), kKey, 16}),
    [](const ::testing::TestParamInfo<CipherCase>& info) { return std::string(info.param.name); });

// The plaintext holds characters a URL treats specially; the helper's result must still be exactly
// the AES-256 cipher in web-safe Base64.
TEST_F(PstNetworkServiceTest, PasswordIsWebSafeBase64OfTheCipher) {
    EXPECT_EQ(
        PstNetworkService::webSafeBase64StringWithAES256EncryptKey(QStringLiteral("p+w/d?"), kKey),
        opensslCipher(QStringLiteral("p+w/d?"), kKey, 32));
}

TEST_F(PstNetworkServiceTest, DecryptingDamagedCipherGivesNone) {
    // Sixteen 'x' bytes were never produced under kKey; decrypting them must give no value rather
    // than some bytes.
    EXPECT_FALSE(PstDataAes::AES256DecryptWithKey(QByteArray(16, 'x'), kKey));
}

// Records what the delegate is told.
struct Recorder : PstNetworkServiceDelegate {
    // The count of successful loads; the tests require it to end at 0 or 1.
    int finished = 0;
    QByteArray answer;
    QStringList failures;
    // This stays -1 until some progress is reported, so a test can tell that none came.
    float lastProgress = -1;
    void networkSeriviceRequestDidFinishLoad(PstNetworkService*, const QByteArray& a) override {
        ++finished;
        answer = a;
    }
    void networkSeriviceRequestDidFailLoad(PstNetworkService*, const QString& reason) override {
        failures << reason;
    }
    void networkSeriviceRequestDidReceiveData(PstNetworkService*, const QByteArray&,
                                              float progress) override {
        lastProgress = progress;
    }
    // The total of both kinds of call; the waits stop as soon as this goes above zero.
    int calls() const { return finished + static_cast<int>(failures.size()); }
};

// Starts a loopback HTTP server with three routes and a service that reports to m_recorder; every
// route counts its requests, so a test can show that none were made.
class PstNetworkServiceRequestTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        testsupport::PlatformTest::SetUp();
        m_http.http().Get("/ok", [this](const httplib::Request&, httplib::Response& response) {
            ++m_requests;
            response.set_content("<r><success>1</success></r>", "text/xml");
        });
        // The 404 carries a body, so the failure can only come from the status.
        m_http.http().Get("/missing", [this](const httplib::Request&, httplib::Response& response) {
            ++m_requests;
            response.status = 404;
            response.set_content("<r/>", "text/xml");
        });
        // The same small body is sent chunked, with no Content-Length; FailureShapes expects
        // "Invalid url" for it.
        m_http.http().Get("/chunked", [this](const httplib::Request&, httplib::Response& response) {
            ++m_requests;
            response.set_chunked_content_provider("text/xml", [](size_t, httplib::DataSink& sink) {
                sink.write("<r/>", 4);
                sink.done();
                return true;
            });
        });
        // If the server cannot start, the assertion ends the test here.
        ASSERT_TRUE(m_http.start());
        m_service.setDelegate(&m_recorder);
    }
    void TearDown() override {
        m_http.stop();
        testsupport::PlatformTest::TearDown();
    }

    // Waits (with a generous deadline) until the delegate has been told something.
    void run(const QString& url) {
        // requestWithUrl returns before any answer; the loop below runs the event loop in 10 ms
        // slices until the delegate hears something or a minute has passed.
        m_service.requestWithUrl(url);
        QDeadlineTimer deadline(60000);
        while (m_recorder.calls() == 0 && !deadline.hasExpired()) {
            // A fresh loop quit by a single-shot timer lets queued network events run without
            // blocking more than about 10 ms per slice.
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // A late second answer would show here.
        QCoreApplication::processEvents();
    }

    LoopbackHttpServer m_http;
    // Atomic, because the handlers may run on the server's threads while the test reads the count
    // on the main thread.
    std::atomic<int> m_requests = 0;
    Recorder m_recorder;
    // Declared last so it is destroyed first, before the recorder it reports to and the server it
    // may still be talking to.
    PstNetworkService m_service;
};

// On success there is one finish with the exact body, no failures, a final progress of 1.0, and
// the service is idle again.
TEST_F(PstNetworkServiceRequestTest, AnswerReachesTheDelegateOnceWithItsProgress) {
    run(m_http.baseUrl() + QStringLiteral("/ok"));
    EXPECT_EQ(m_recorder.finished, 1);
    EXPECT_TRUE(m_recorder.failures.isEmpty());
    EXPECT_EQ(m_recorder.answer, QByteArray("<r><success>1</success></r>"));
    EXPECT_FLOAT_EQ(m_recorder.lastProgress, 1.0F);
    EXPECT_FALSE(m_service.isLoading());
}

TEST_F(PstNetworkServiceRequestTest, FailureShapes) {
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {{"/missing", "Network status error!"}, {"/chunked", "Invalid url"}};
    for (const auto& c : cases) {
        // The recorder is assigned in place, so the service's delegate pointer stays valid between
        // cases.
        m_recorder = Recorder();
        run(m_http.baseUrl() + QLatin1String(c.path));
        EXPECT_EQ(m_recorder.finished, 0) << c.path;
        EXPECT_EQ(m_recorder.failures, QStringList{QLatin1String(c.reason)}) << c.path;
        EXPECT_FALSE(m_service.isLoading());
    }
}

// A null and an empty string must each fail once with the empty-URL message; the route counter
// shows that the server received nothing.
TEST_F(PstNetworkServiceRequestTest, NoUrlFailsOnceAndSendsNothing) {
    for (const QString& url : {QString(), QString(QLatin1String(""))}) {
        m_recorder = Recorder();
        run(url);
        EXPECT_EQ(m_recorder.failures, QStringList{QStringLiteral("--Requst url is empty--")});
        EXPECT_EQ(m_recorder.finished, 0);
        EXPECT_FALSE(m_service.isLoading());
    }
    EXPECT_EQ(m_requests, 0);
}

// A service answering without end, or announcing a gigabyte, while the main thread is busy
// elsewhere: the network's thread reads no further ahead than the read buffer meanwhile, and the
// request then fails once, as an answer that is not one of the service's documents.
class PstNetworkServiceHostileTest
    : public testsupport::PlatformTest,
      public ::testing::WithParamInterface<testsupport::HostileAnswer> {};

// A fixture without parameters, for the one answer that announces a small length.
class PstNetworkServiceHostileLengthTest : public testsupport::PlatformTest {};

// The main thread stays busy while the server sends; the bytes the server manages to send
// meanwhile must stay below kMostInFlight, and afterwards the request must fail once and leave the
// service idle.
TEST_P(PstNetworkServiceHostileTest, FailsOnceHavingLetInNoMoreThanTheReadBuffer) {
    using testsupport::HostileServer;
    HostileServer server(GetParam());
    ASSERT_TRUE(server.isListening());
    Recorder recorder;
    PstNetworkService service;
    service.setDelegate(&recorder);
    service.requestWithUrl(server.url().toString());
    // The hold must start only after the server has seen the request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().empty(); }, 60000));
    const long long sentWhileBusy = server.holdWhileServerSends(
        GetParam() == testsupport::HostileAnswer::HugeLength ? 3 : HostileServer::kMostInFlight);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.calls() > 0; }, 60000));
    // One more pass over pending events lets any second delegate call be counted before the
    // checks.
    QCoreApplication::processEvents();

    EXPECT_LT(sentWhileBusy, HostileServer::kMostInFlight);
    EXPECT_EQ(recorder.finished, 0);
    // A challenge is refused at its status, the others as too large.
    EXPECT_EQ(recorder.failures,
              QStringList{GetParam() == testsupport::HostileAnswer::EndlessChallenge
                              ? QStringLiteral("Network status error!")
                              : QStringLiteral("Invalid url")});
    EXPECT_FALSE(service.isLoading());
    // The request must have asked for the identity encoding, that is, no compressed body.
    EXPECT_EQ(server.requests().front().acceptEncoding, "identity");
}

// A 200 that announces 100 bytes and sends a chunked body that never ends: the service takes the
// length at the head and reads on, so only the reader's cap ends it, at that cap.
TEST_F(PstNetworkServiceHostileLengthTest, AnEndlessBodyUnderASmallLengthEndsAtTheCap) {
    using testsupport::HostileServer;
    HostileServer server(testsupport::HostileAnswer::EndlessUnderASmallLength);
    ASSERT_TRUE(server.isListening());
    Recorder recorder;
    PstNetworkService service;
    service.setDelegate(&recorder);
    service.requestWithUrl(server.url().toString());
    // This wait is twice the usual deadline, because the reader must first reach its cap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.calls() > 0; }, 120000));
    QCoreApplication::processEvents();

    EXPECT_EQ(recorder.finished, 0);
    EXPECT_EQ(recorder.failures, QStringList{QStringLiteral("Invalid url")});
    // The server may have sent at most the answer cap plus what can be in flight beyond it.
    EXPECT_LT(server.sent(), PstNetworkService::kMaxAnswerBytes + HostileServer::kMostInFlight);
}

// The prefix is empty; hostileAnswerName supplies each case's name.
INSTANTIATE_TEST_SUITE_P(, PstNetworkServiceHostileTest,
                         ::testing::Values(testsupport::HostileAnswer::Endless,
                                           testsupport::HostileAnswer::HugeLength,
                                           testsupport::HostileAnswer::EndlessChallenge),
                         [](const auto& info) {
                             return testsupport::hostileAnswerName(info.param);
                         });

}  // namespace

namespace {

// A value the server sent (a bucket name, a user id) cannot end its parameter or add another.
TEST(PstNetworkServiceQueryTest, ServerValuesStayOneParameter) {
    // Each value holds a character that could end or split a query item (&, =, #, space, +, /, ?,
    // %) or a non-ASCII letter.
    for (const QString& value : {QStringLiteral("a&uid=0"), QStringLiteral("b=c#d"),
                                 QStringLiteral("e f+g/h?"), QStringLiteral(u"zoë%20")}) {
        // The encoded value sits between two other items, so any leak would change either its
        // decoded value or the item count of 3.
        const QUrlQuery query(QStringLiteral("action=x&value=") +
                              PstNetworkService::encodedQueryValue(value) +
                              QStringLiteral("&last=1"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("value"), QUrl::FullyDecoded), value)
            << value.toStdString();
        EXPECT_EQ(query.queryItems().size(), 3) << value.toStdString();
    }
}

}  // namespace

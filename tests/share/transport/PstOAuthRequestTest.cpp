// Signing by RFC 5849: the worked examples of the RFC itself, then requests of every kind checked
// by the fake service's own verifier.
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include "share/FakeOAuthService.h"
#include "share/transport/PstMultipartBody.h"
#include "share/transport/PstOAuthFetcher.h"
#include "share/transport/PstOAuthRequest.h"
#include "support/AlertHelpers.h"
#include "support/PlatformTest.h"

namespace {

using PstOAuthRequestTest = testsupport::PlatformTest;

// RFC 5849 section 3.4.1.1: the base string of its example request.
TEST_F(PstOAuthRequestTest, BaseStringMatchesTheRfcExample) {
    const PstParameterList pairs{{"b5", "=%3D"},
                                 {"a3", "a"},
                                 {"c@", ""},
                                 {"a2", "r b"},
                                 {"oauth_consumer_key", "9djdj82h48djs9d2"},
                                 {"oauth_token", "kkk9d7dh3k39sjv7"},
                                 {"oauth_signature_method", "HMAC-SHA1"},
                                 {"oauth_timestamp", "137131201"},
                                 {"oauth_nonce", "7d8f3e4a"},
                                 {"c2", ""},
                                 {"a3", "2 q"}};
    EXPECT_EQ(
        PstOAuthRequest::signatureBaseString(
            QStringLiteral("POST"), QUrl(QStringLiteral("http://example.com/request")), pairs),
        QStringLiteral(
            "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26"
            "b5%3D%253D%25253D%26c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26"
            "oauth_nonce%3D7d8f3e4a%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%"
            "3D137131201%26oauth_token%3Dkkk9d7dh3k39sjv7"));
}

// RFC 5849 section 1.2: the signed photo request, with its consumer and token secrets.
TEST_F(PstOAuthRequestTest, SignatureMatchesTheRfcExample) {
    const PstParameterList pairs{{"file", "vacation.jpg"},
                                 {"size", "original"},
                                 {"oauth_consumer_key", "dpf43f3p2l4k3l03"},
                                 {"oauth_token", "nnch734d00sl2jdk"},
                                 {"oauth_signature_method", "HMAC-SHA1"},
                                 {"oauth_timestamp", "137131202"},
                                 {"oauth_nonce", "chapoH"}};
    const QString base = PstOAuthRequest::signatureBaseString(
        QStringLiteral("GET"), QUrl(QStringLiteral("http://photos.example.net/photos")), pairs);
    EXPECT_EQ(PstOAuthRequest::hmacSha1Signature(base, QStringLiteral("kd94hf93k423kf44"),
                                                 QStringLiteral("pfkkdhi9sl3r4s00")),
              QStringLiteral("MdpQcU8iPSUjWoN/UDMsK2sui9I="));
}

TEST_F(PstOAuthRequestTest, AuthorizationHeaderEncodesEveryValue) {
    PstOAuthRequest request(QUrl(QStringLiteral("http://127.0.0.1:1/x")),
                            {QStringLiteral("key"), QStringLiteral("secret")});
    request.addOAuthParameter(QStringLiteral("oauth_callback"),
                              QStringLiteral("http://a.b/c?d=e f"));
    request.prepare();
    const QByteArray header = request.valueForHTTPHeaderField("Authorization");
    EXPECT_TRUE(header.startsWith("OAuth realm=\"\", oauth_consumer_key=\"key\", "));
    EXPECT_TRUE(header.contains("oauth_callback=\"http%3A%2F%2Fa.b%2Fc%3Fd%3De%20f\""));
    EXPECT_FALSE(header.contains("oauth_token="));  // no token, no token pair
    EXPECT_TRUE(header.contains("oauth_version=\"1.0\""));
    // A second prepare keeps the first signature.
    const QString signature = request.signature();
    request.prepare();
    EXPECT_EQ(request.signature(), signature);
}

struct SignedCase {
    const char* name;
    const char* method;
    bool multipart;
};

class PstOAuthRequestVerifiedTest : public testsupport::PlatformTest,
                                    public ::testing::WithParamInterface<SignedCase> {};

TEST_P(PstOAuthRequestVerifiedTest, TheServiceAcceptsTheSignature) {
    FakeOAuthService service;
    PstOAuthRequest request(QUrl(service.baseUrl() + QStringLiteral("/post?x=1%202&y=%2B")),
                            {QString::fromLatin1(FakeOAuthService::kConsumerKey),
                             QString::fromLatin1(FakeOAuthService::kConsumerSecret)},
                            {QStringLiteral("access-token"), QStringLiteral("access secret"), {}});
    request.setHTTPMethod(QString::fromLatin1(GetParam().method));
    request.setParameters({{QStringLiteral("status"), QStringLiteral("Grüße & more! ~*'()")},
                           {QStringLiteral("a"), QStringLiteral("")}});
    if (GetParam().multipart) {
        PstMultipartBody body;
        body.addField(QStringLiteral("status"), QStringLiteral("text"));
        request.setValueForHTTPHeaderField(PstMultipartBody::contentType(), "Content-Type");
        request.setHTTPBody(body.data());
    }
    PstOAuthFetcher fetcher;
    QEventLoop loop;
    int status = 0;
    fetcher.fetchDataWithRequest(
        std::move(request),
        [&](const PstOAuthTicket& ticket, const QByteArray&) {
            status = ticket.status;
            loop.quit();
        },
        [&](const PstOAuthTicket& ticket, const QString&) {
            status = -1;
            loop.quit();
        });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(status, 200);
    ASSERT_EQ(service.checks().size(), 1u);
    EXPECT_TRUE(service.checks().front().signatureValid) << service.checks().front().why;
}

INSTANTIATE_TEST_SUITE_P(, PstOAuthRequestVerifiedTest,
                         ::testing::Values(SignedCase{"Get", "GET", false},
                                           SignedCase{"FormPost", "POST", false},
                                           SignedCase{"MultipartPost", "POST", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

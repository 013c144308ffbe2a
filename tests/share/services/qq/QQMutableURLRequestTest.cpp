// The Tencent request places its OAuth fields itself: in the query of a GET (no token pair while
// the token is empty, the URL's own query dropped), after the form of a POST, and nowhere for an
// upload; its nonce comes from the service's range.
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <set>

#include "share/services/qq/QQMutableURLRequest.h"

namespace {

// The consumer key "ck" and secret "cs" are shared by every test; "ck" reappears as
// oauth_consumer_key in the expected POST body.
const PstOAuthConsumer kConsumer{QStringLiteral("ck"), QStringLiteral("cs")};
// The URL's own item "dropped=1" lets the GET test show that the built request keeps none of the
// URL's original query.
const QUrl kUrl(QStringLiteral("http://127.0.0.1:9/api/t/add?dropped=1"));

// Fifty nonces must each parse as an integer in the half-open range [123400, 9999999), since
// 123400 + 9876599 = 9999999; the set then counts how many were distinct.
TEST(QQMutableURLRequestTest, NoncesLieInTheServiceRangeAndDiffer) {
    std::set<QString> nonces;
    for (int i = 0; i < 50; ++i) {
        const QString nonce = QQMutableURLRequest::_generateNonce();
        bool ok = false;
        const qint64 value = nonce.toLongLong(&ok);
        // A nonce that is not a number stops this draw here, with the nonce printed, before its
        // zero value is compared to the bounds.
        ASSERT_TRUE(ok) << nonce.toStdString();
        EXPECT_GE(value, 123400);
        EXPECT_LT(value, 123400 + 9876599);
        nonces.insert(nonce);
    }
    // Fifty draws from almost ten million values: a repeat or two at most.
    EXPECT_GE(nonces.size(), 48u);
}

// The empty token pair ({} as third argument) must leave oauth_token out of the query entirely,
// the URL's own query must be gone, and no Authorization header may be set.
TEST(QQMutableURLRequestTest, GetWithoutTokenCarriesFieldsInTheQueryOnly) {
    QQMutableURLRequest request(kUrl, kConsumer, {}, QStringLiteral("GET"));
    // A space and an ampersand in the value show that it is encoded as one query item and decodes
    // back unchanged.
    request.addOAuthParameter(QStringLiteral("oauth_callback"), QStringLiteral("a b&c"));
    PstOAuthRequest sent = request.request();
    const QUrlQuery query(sent.url());
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("oauth_token")));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("dropped")));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("oauth_callback"), QUrl::FullyDecoded),
              QStringLiteral("a b&c"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("oauth_nonce")), request.theNonce());
    // The added oauth_callback comes first in the encoded query, ahead of the generated fields.
    EXPECT_TRUE(sent.url().query(QUrl::FullyEncoded).startsWith(QStringLiteral("oauth_callback=")));
    EXPECT_TRUE(sent.networkRequest().rawHeader("Authorization").isEmpty());
}

// With the token "tk", a POST body is the form parameters in the order given, then the OAuth pairs
// in a fixed order: consumer key, token, method, signature, timestamp, nonce, version.
TEST(QQMutableURLRequestTest, FormPostIsTheParametersThenTheOAuthPairs) {
    QQMutableURLRequest request(kUrl, kConsumer, {QStringLiteral("tk"), QStringLiteral("ts"), {}},
                                QStringLiteral("POST"));
    request.setParameters({{QStringLiteral("content"), QStringLiteral("hi")},
                           {QStringLiteral("format"), QStringLiteral("json")}});
    PstOAuthRequest sent = request.request();
    // Only the signature goes through percentEncode here; the timestamp and nonce are appended
    // exactly as the request reports them.
    const QByteArray expected =
        "content=hi&format=json&oauth_consumer_key=ck&oauth_token=tk&oauth_signature_method="
        "HMAC-SHA1&oauth_signature=" +
        PstOAuthRequest::percentEncode(request.theSignature()).toLatin1() +
        "&oauth_timestamp=" + request.theTimestamp().toLatin1() +
        "&oauth_nonce=" + request.theNonce().toLatin1() + "&oauth_version=1.0";
    EXPECT_EQ(sent.body(), expected);
    EXPECT_TRUE(sent.networkRequest().rawHeader("Authorization").isEmpty());
}

// An upload is still signed, but its OAuth fields go neither into a header nor into the query; the
// body is left to whatever builds the upload.
TEST(QQMutableURLRequestTest, UploadLeavesTheBodyToItsMaker) {
    QQMutableURLRequest request(kUrl, kConsumer, {QStringLiteral("tk"), QStringLiteral("ts"), {}},
                                QStringLiteral("POST"));
    request.setBUpload(true);
    request.setParameters({{QStringLiteral("content"), QStringLiteral("hi")}});
    PstOAuthRequest sent = request.request();
    EXPECT_FALSE(request.theSignature().isEmpty());
    EXPECT_TRUE(sent.networkRequest().rawHeader("Authorization").isEmpty());
    EXPECT_EQ(sent.url().query(), QString());
}

}  // namespace

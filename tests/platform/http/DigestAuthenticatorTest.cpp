#include "platform/http/DigestAuthenticator.h"

#include <gtest/gtest.h>

namespace {

using platform::DigestAuthenticator;

QByteArray header(const DigestAuthenticator& authenticator, const QByteArray& algorithm,
                  const QString& password, const QByteArray& nonce, const QByteArray& uri) {
    const QByteArray response =
        DigestAuthenticator::responseFor(algorithm, authenticator.user(), authenticator.realm(),
                                         password, "GET", uri, nonce, "00000001", "c0ffee", "auth");
    return "Digest username=\"" + authenticator.user().toUtf8() + "\", realm=\"" +
           authenticator.realm().toUtf8() + "\", nonce=\"" + nonce + "\", uri=\"" + uri +
           "\", algorithm=" + algorithm +
           ", qop=auth, nc=00000001, cnonce=\"c0ffee\", response=\"" + response + "\"";
}

TEST(DigestAuthenticatorTest, RightCredentialIsAcceptedInBothAlgorithms) {
    DigestAuthenticator authenticator(QStringLiteral("Pelmora"), QStringLiteral("album"),
                                      QStringLiteral("s3cret"));
    const QHostAddress client(QStringLiteral("10.0.0.5"));
    for (const char* algorithm : {"MD5", "SHA-256"}) {
        const QByteArray nonce = authenticator.makeNonce();
        EXPECT_EQ(authenticator.check(
                      header(authenticator, algorithm, QStringLiteral("s3cret"), nonce, "/a"),
                      "GET", "/a", client),
                  DigestAuthenticator::Verdict::Accepted);
        // The same answer for another address of the server is refused.
        EXPECT_EQ(authenticator.check(
                      header(authenticator, algorithm, QStringLiteral("s3cret"), nonce, "/a"),
                      "GET", "/b", client),
                  DigestAuthenticator::Verdict::Refused);
    }
    EXPECT_EQ(authenticator.check({}, "GET", "/a", client), DigestAuthenticator::Verdict::Missing);
}

TEST(DigestAuthenticatorTest, RepeatedFailuresAreSlowedDownAndASuccessForgetsThem) {
    DigestAuthenticator authenticator(QStringLiteral("Pelmora"), QStringLiteral("album"),
                                      QStringLiteral("s3cret"));
    const QHostAddress guesser(QStringLiteral("10.0.0.6"));
    const QHostAddress other(QStringLiteral("10.0.0.7"));
    std::chrono::milliseconds previous(0);
    for (int attempt = 1; attempt <= 10; ++attempt) {
        EXPECT_EQ(authenticator.check(header(authenticator, "MD5", QStringLiteral("guess"),
                                             authenticator.makeNonce(), "/"),
                                      "GET", "/", guesser),
                  DigestAuthenticator::Verdict::Refused);
        const auto delay = authenticator.refusalDelay(guesser);
        EXPECT_GE(delay, previous);
        EXPECT_LE(delay, std::chrono::seconds(DigestAuthenticator::kMaxDelaySeconds));
        previous = delay;
    }
    EXPECT_GT(previous.count(), 0);
    EXPECT_EQ(authenticator.refusalDelay(other).count(), 0);
    EXPECT_EQ(authenticator.check(header(authenticator, "MD5", QStringLiteral("s3cret"),
                                         authenticator.makeNonce(), "/"),
                                  "GET", "/", guesser),
              DigestAuthenticator::Verdict::Accepted);
    EXPECT_EQ(authenticator.refusalDelay(guesser).count(), 0);
}

TEST(DigestAuthenticatorTest, ForgedNoncesAreRefused) {
    DigestAuthenticator first(QStringLiteral("Pelmora"), QStringLiteral("album"),
                              QStringLiteral("s3cret"));
    DigestAuthenticator second(QStringLiteral("Pelmora"), QStringLiteral("album"),
                               QStringLiteral("s3cret"));
    const QHostAddress client(QStringLiteral("10.0.0.8"));
    // A nonce of another server run (another key) does not count.
    EXPECT_EQ(second.check(header(second, "MD5", QStringLiteral("s3cret"), first.makeNonce(), "/"),
                           "GET", "/", client),
              DigestAuthenticator::Verdict::Refused);
    EXPECT_EQ(DigestAuthenticator::randomPassword(12).size(), 12);
    EXPECT_NE(DigestAuthenticator::randomPassword(), DigestAuthenticator::randomPassword());
}

}  // namespace

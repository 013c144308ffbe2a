/*
 * Checks the verdicts DigestAuthenticator gives on Digest Authorization headers: Accepted,
 * Refused, Missing and Stale. The header() helper computes the response with responseFor and fixed
 * nc, cnonce and qop values, so each test varies only the password, nonce, named uri and request
 * target. Nonces come from makeNonce, and a clock injected into the constructor lets one test age
 * a nonce by hand.
 */
#include "platform/http/DigestAuthenticator.h"

#include <gtest/gtest.h>

namespace {

using platform::DigestAuthenticator;
using Verdict = DigestAuthenticator::Verdict;

// hashedUri lets the response be computed over another uri than the one the header names; when it
// is empty both are the same.
QByteArray header(const DigestAuthenticator& authenticator, const QByteArray& algorithm,
                  const QString& password, const QByteArray& nonce, const QByteArray& uri,
                  const QByteArray& hashedUri = {}) {
    const QByteArray response = DigestAuthenticator::responseFor(
        algorithm, authenticator.user(), authenticator.realm(), password, "GET",
        hashedUri.isEmpty() ? uri : hashedUri, nonce, "00000001", "c0ffee", "auth");
    return "Digest username=\"" + authenticator.user().toUtf8() + "\", realm=\"" +
           authenticator.realm().toUtf8() + "\", nonce=\"" + nonce + "\", uri=\"" + uri +
           "\", algorithm=" + algorithm +
           ", qop=auth, nc=00000001, cnonce=\"c0ffee\", response=\"" + response + "\"";
}

// The user, realm and password are fixed for every test; only the clock can be swapped, and it
// defaults to the steady clock.
DigestAuthenticator makeAuthenticator(platform::Clock clock = platform::steadyClock()) {
    return DigestAuthenticator(QStringLiteral("Pelmora"), QStringLiteral("album"),
                               QStringLiteral("s3cret"), std::move(clock));
}

TEST(DigestAuthenticatorTest, RightCredentialIsAcceptedInBothAlgorithms) {
    const DigestAuthenticator authenticator = makeAuthenticator();
    // The same nonce serves both checks, so the refusal is due only to the wrong password and not
    // to a bad nonce.
    for (const char* algorithm : {"MD5", "SHA-256"}) {
        const QByteArray nonce = authenticator.makeNonce();
        EXPECT_EQ(authenticator.check(
                      header(authenticator, algorithm, QStringLiteral("s3cret"), nonce, "/a"),
                      "GET", "/a"),
                  Verdict::Accepted);
        EXPECT_EQ(authenticator.check(
                      header(authenticator, algorithm, QStringLiteral("guess"), nonce, "/a"), "GET",
                      "/a"),
                  Verdict::Refused);
    }
    // An empty header gives Missing, a verdict of its own, not Refused.
    EXPECT_EQ(authenticator.check({}, "GET", "/a"), Verdict::Missing);
}

// The answer covers the "uri" it names, and that must be the target of the request it comes
// with: an answer captured from one request opens no other.
TEST(DigestAuthenticatorTest, AnswerCountsOnlyForTheTargetItNames) {
    const DigestAuthenticator authenticator = makeAuthenticator();
    struct Case {
        const char* name;
        QByteArray uri;        // the header's "uri"
        QByteArray hashedUri;  // what the response was computed over
        QByteArray target;     // the request's target
    };
    // Matching is exact: the query counts as part of the target, and "/%61" is not treated as
    // "/a".
    for (const Case& c : {
             Case{"answer for another target", "/a", "/a", "/b"},
             Case{"uri of another target, answer for this one", "/a", "/b", "/b"},
             Case{"target without its query", "/a", "/a", "/a?x=1"},
             Case{"encoded differently", "/%61", "/%61", "/a"},
         }) {
        EXPECT_EQ(authenticator.check(header(authenticator, "MD5", QStringLiteral("s3cret"),
                                             authenticator.makeNonce(), c.uri, c.hashedUri),
                                      "GET", c.target),
                  Verdict::Refused)
            << c.name;
    }
}

// Only the right answer to an old nonce is told that the nonce is old.
TEST(DigestAuthenticatorTest, RightAnswerToAnOldNonceIsStale) {
    // The lambda captures now by reference, so each later += moves the time the authenticator
    // sees.
    std::chrono::steady_clock::time_point now{std::chrono::hours(1000)};
    const DigestAuthenticator authenticator = makeAuthenticator([&now] { return now; });
    const QByteArray nonce = authenticator.makeNonce();
    const auto verdict = [&](const QString& password) {
        return authenticator.check(header(authenticator, "MD5", password, nonce, "/"), "GET", "/");
    };
    // One second short of the nonce lifetime the nonce is still good.
    now += std::chrono::seconds(DigestAuthenticator::kNonceLifetimeSeconds - 1);
    EXPECT_EQ(verdict(QStringLiteral("s3cret")), Verdict::Accepted);
    // Now one second past the lifetime, so the right answer is told the nonce is stale.
    now += std::chrono::seconds(2);
    EXPECT_EQ(verdict(QStringLiteral("s3cret")), Verdict::Stale);
    // A wrong password on the old nonce stays Refused, so Stale is never given to a wrong answer.
    EXPECT_EQ(verdict(QStringLiteral("guess")), Verdict::Refused);
    // A fresh nonce is good again.
    EXPECT_EQ(authenticator.check(header(authenticator, "MD5", QStringLiteral("s3cret"),
                                         authenticator.makeNonce(), "/"),
                                  "GET", "/"),
              Verdict::Accepted);
}

TEST(DigestAuthenticatorTest, ForgedNoncesAreRefused) {
    // Two authenticators with the same credentials; the first's nonce must still not count for the
    // second.
    const DigestAuthenticator first = makeAuthenticator();
    const DigestAuthenticator second = makeAuthenticator();
    // A nonce of another server run (another key) does not count, nor does a made-up one.
    EXPECT_EQ(second.check(header(second, "MD5", QStringLiteral("s3cret"), first.makeNonce(), "/"),
                           "GET", "/"),
              Verdict::Refused);
    // A made-up nonce string is Refused, not Stale.
    EXPECT_EQ(
        second.check(header(second, "MD5", QStringLiteral("s3cret"), "bm9uY2U", "/"), "GET", "/"),
        Verdict::Refused);
    // randomPassword gives exactly the length asked, and two default calls give different
    // passwords.
    EXPECT_EQ(DigestAuthenticator::randomPassword(12).size(), 12);
    EXPECT_NE(DigestAuthenticator::randomPassword(), DigestAuthenticator::randomPassword());
}

}  // namespace

// The proxy rule: the environment's proxy for hosts on the internet, the server's own head told
// through it, never a proxy for this machine or the local network, and a proxy's refusal a
// bounded failure in words that name the proxy.
#include <QTest>

#include <gtest/gtest.h>

#include "platform/http/ProxyRule.h"
#include "support/FinishedReply.h"
#include "support/OriginServer.h"
#include "support/PlatformTest.h"
#include "support/TunnellingProxy.h"

namespace {

using platform::BoundedReply;
using Outcome = BoundedReply::Outcome;
using testsupport::finishedReply;
using testsupport::OriginServer;
using testsupport::TunnellingProxy;
using namespace std::chrono_literals;

constexpr qint64 kCap = 64 * 1024;
constexpr std::array<const char*, 8> kProxyVariables{"http_proxy", "https_proxy",  "HTTPS_PROXY",
                                                     "all_proxy",  "ALL_PROXY",    "no_proxy",
                                                     "NO_PROXY",   "SSL_CERT_FILE"};

class ProxyTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        for (const char* name : kProxyVariables) {
            m_saved.append({name, qgetenv(name)});
            qunsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : std::as_const(m_saved)) {
            if (value.isNull()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        }
        PlatformTest::TearDown();
    }
    static void useProxy(const TunnellingProxy& proxy) {
        qputenv("http_proxy", proxy.address());
        qputenv("https_proxy", proxy.address());
    }

private:
    QList<QPair<const char*, QByteArray>> m_saved;
};

TEST_F(ProxyTest, ThroughTheProxyTheReaderIsToldTheServersHead) {
    for (const bool tls : {false, true}) {
        TunnellingProxy proxy;
        OriginServer server(tls);
        ASSERT_TRUE(proxy.isListening() && server.isListening());
        qputenv("SSL_CERT_FILE", server.certificateFile().toLocal8Bit());
        useProxy(proxy);
        // A name only the proxy knows: the reader can reach it through the proxy alone.
        const QUrl address = server.url("/small", QString::fromLatin1(OriginServer::kTestHost));
        std::unique_ptr<BoundedReply> reply(
            BoundedReply::get(QNetworkRequest(address), {kCap, 30s}));
        int statusAtHead = 0;
        qint64 lengthAtHead = -2;
        QByteArray proxyHeaderAtHead = "unread";
        QObject::connect(reply.get(), &BoundedReply::headReceived, [&] {
            statusAtHead = reply->status();
            lengthAtHead = reply->contentLength();
            proxyHeaderAtHead = reply->rawHeader("Proxy-Agent");
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 30000));
        const char* what = tls ? "https" : "http";
        EXPECT_TRUE(reply->isSuccess()) << what << ": " << reply->errorText().toStdString();
        EXPECT_EQ(statusAtHead, 200) << what;
        EXPECT_EQ(lengthAtHead, 5) << what;
        EXPECT_TRUE(proxyHeaderAtHead.isEmpty()) << what;
        EXPECT_EQ(reply->body(), "hello") << what;
        EXPECT_EQ(proxy.carried(), 1) << what;
    }
}

TEST_F(ProxyTest, ThisMachineAndTheLocalNetworkNeverGoThroughTheProxy) {
    TunnellingProxy proxy;
    OriginServer server(false);
    ASSERT_TRUE(proxy.isListening() && server.isListening());
    useProxy(proxy);
    qputenv("all_proxy", proxy.address());
    struct Case {
        const char* host;
        bool reachable;  // served here (on 127.0.0.1); the rest lead nowhere, nor to the proxy
    };
    const Case cases[] = {
        {"127.0.0.1", true},    {"localhost", true},   {"127.8.9.10", false},
        {"10.1.2.3", false},    {"172.20.1.2", false}, {"192.168.200.9", false},
        {"169.254.7.7", false}, {"[fe80::7]", false},  {"[fd12::7]", false},
    };
    for (const Case& c : cases) {
        const QUrl address(QStringLiteral("http://%1:%2/small")
                               .arg(QString::fromLatin1(c.host))
                               .arg(server.port()));
        BoundedReply::Limits limits{kCap, 10s};
        limits.connect = 500ms;
        const auto reply = finishedReply(QNetworkRequest(address), limits);
        EXPECT_EQ(reply->isSuccess(), c.reachable) << c.host;
        EXPECT_EQ(proxy.carried(), 0) << c.host;
    }
}

TEST_F(ProxyTest, TheRuleSendsHostsOnTheInternetToTheEnvironmentsProxy) {
    qputenv("http_proxy", "http://proxy.example:3128");
    qputenv("https_proxy", "http://secure-proxy.example:3128");
    struct Case {
        const char* address;
        const char* proxy;
    };
    const Case cases[] = {
        {"http://tiles.example.org/1.png", "http://proxy.example:3128"},
        {"https://tiles.example.org/1.png", "http://secure-proxy.example:3128"},
        {"http://93.184.216.34/", "http://proxy.example:3128"},
        {"http://[2001:db8::1]/", "http://proxy.example:3128"},
        {"http://172.32.0.1/", "http://proxy.example:3128"},
        {"http://localhost/", ""},
        {"http://LOCALHOST./", ""},
        {"http://pack.localhost/", ""},
        {"http://127.0.0.1/", ""},
        {"http://[::1]/", ""},
        {"http://[::ffff:127.0.0.1]/", ""},
        {"http://10.0.0.1/", ""},
        {"http://172.16.0.1/", ""},
        {"http://172.31.255.254/", ""},
        {"http://192.168.1.20/", ""},
        {"http://169.254.1.1/", ""},
        {"http://[fe80::1]/", ""},
        {"http://[fc00::1]/", ""},
        {"http://[fdff::1]/", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ProxyRule::proxyFor(QUrl(QString::fromLatin1(c.address))),
                  QByteArray(c.proxy))
            << c.address;
    }
}

TEST_F(ProxyTest, AProxysRefusalEndsTheRequestBoundedAsAFailureNamingTheProxy) {
    struct Case {
        const char* what;
        TunnellingProxy::Mode mode;
        bool tls;
        const char* words;
    };
    const Case cases[] = {
        {"407 with an endless body, https", TunnellingProxy::Mode::Refuse407Endless, true,
         "the proxy asks for credentials (status 407)"},
        {"407 with an endless body, http", TunnellingProxy::Mode::Refuse407Endless, false,
         "the proxy asks for credentials (status 407)"},
        {"502, https", TunnellingProxy::Mode::Refuse502, true,
         "the proxy refused the connection (status 502)"},
    };
    for (const Case& c : cases) {
        TunnellingProxy proxy(c.mode);
        OriginServer server(c.tls);
        ASSERT_TRUE(proxy.isListening() && server.isListening());
        qputenv("SSL_CERT_FILE", server.certificateFile().toLocal8Bit());
        useProxy(proxy);
        const auto reply = finishedReply(
            QNetworkRequest(server.url("/small", QString::fromLatin1(OriginServer::kTestHost))),
            {kCap, 30s});
        EXPECT_EQ(reply->outcome(), Outcome::Unreachable) << c.what;
        EXPECT_FALSE(reply->isSuccess()) << c.what;
        EXPECT_EQ(reply->errorText(), QString::fromLatin1(c.words)) << c.what;
        EXPECT_LE(reply->body().size(), kCap) << c.what;
        // What the proxy got into its socket: its buffers' worth, not an endless body.
        EXPECT_LT(proxy.refusalBytes(), 8LL * 1024 * 1024) << c.what;
    }
}

}  // namespace

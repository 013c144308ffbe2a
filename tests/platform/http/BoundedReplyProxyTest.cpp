// The proxy rule: the environment's proxy for hosts on the internet, the server's own head told
// through it, never a proxy for this machine or the local network, and a proxy's refusal a
// bounded failure in words that name the proxy.
#include <QHostInfo>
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
        {"http://localhost.localdomain/", ""},
        {"http://ip6-localhost/", ""},
        {"http://ip6-loopback/", ""},
        {"http://0.0.0.0/", ""},
        {"http://0.1.2.3/", ""},
        {"http://[::]/", ""},
        {"http://[::ffff:0.0.0.0]/", ""},
        {"http://1.0.0.0/", "http://proxy.example:3128"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ProxyRule::proxyFor(QUrl(QString::fromLatin1(c.address))),
                  QByteArray(c.proxy))
            << c.address;
    }
    // This machine's own name, as its hosts file maps it to this machine.
    const QString own = QHostInfo::localHostName();
    ASSERT_FALSE(own.isEmpty());
    for (const QString& name : {own, own.toUpper(), own + QLatin1Char('.')}) {
        EXPECT_EQ(platform::ProxyRule::proxyFor(QUrl(QStringLiteral("http://%1/").arg(name))), "")
            << name.toStdString();
    }
}

TEST_F(ProxyTest, HostsNoProxyNamesGoDirect) {
    qputenv("http_proxy", "http://proxy.example:3128");
    qputenv("https_proxy", "http://proxy.example:3128");
    struct Case {
        const char* noProxy;
        const char* address;
        bool direct;
    };
    const Case cases[] = {
        {"tiles.example.org", "https://tiles.example.org/1.png", true},
        {"tiles.example.org", "http://TILES.example.org./1.png", true},
        {"tiles.example.org", "https://a.tiles.example.org/1.png", true},
        {"tiles.example.org", "https://example.org/1.png", false},
        {"tiles.example.org", "https://notiles.example.org/1.png", false},
        {".example.org", "https://tiles.example.org/1.png", true},
        {".example.org", "https://example.org/1.png", true},
        {".example.org", "https://example.org.evil.test/1.png", false},
        {"other.test, example.org", "https://tiles.example.org/1.png", true},
        {"other.test example.org", "https://tiles.example.org/1.png", true},
        {"other.test", "https://tiles.example.org/1.png", false},
        {"*", "https://tiles.example.org/1.png", true},
        {"*", "http://93.184.216.34/", true},
        {"93.184.216.34", "http://93.184.216.34/", true},
        {"93.184.216.0/24", "http://93.184.216.99/", true},
        {"93.184.216.0/24", "http://93.184.217.1/", false},
        {"2001:db8::1", "http://[2001:db8::1]/", true},
        {"[2001:db8::1]", "http://[2001:db8::1]/", true},
        {"2001:db8::/32", "http://[2001:db8:5::1]/", true},
        {"2001:db8::/32", "http://[2001:db9::1]/", false},
        {"", "https://tiles.example.org/1.png", false},
    };
    for (const char* variable : {"no_proxy", "NO_PROXY"}) {
        for (const Case& c : cases) {
            qunsetenv("no_proxy");
            qunsetenv("NO_PROXY");
            qputenv(variable, c.noProxy);
            const QByteArray proxy =
                platform::ProxyRule::proxyFor(QUrl(QString::fromLatin1(c.address)));
            EXPECT_EQ(proxy.isEmpty(), c.direct)
                << variable << "=" << c.noProxy << " " << c.address;
        }
    }
}

// The head a reader is told is the server's for every request, however the proxy carries it: a
// tunnel made for the first request and kept for the next ones (which ask the proxy nothing), a
// SOCKS proxy (which answers with no head at all); the server's 404 or 302 is its own.
TEST_F(ProxyTest, EveryRequestOverAKeptTunnelIsToldTheServersHead) {
    struct Proxy {
        TunnellingProxy::Mode mode;
        bool tls;
    };
    const Proxy proxies[] = {{TunnellingProxy::Mode::Carry, true},
                             {TunnellingProxy::Mode::Socks5, true},
                             {TunnellingProxy::Mode::Socks5, false}};
    struct Case {
        const char* path;
        int status;
        const char* body;
        int connections;  // a redirect's connection is not kept: nothing of its body is read
    };
    const Case cases[] = {
        {"/small", 200, "hello", 1}, {"/missing", 404, "none", 1}, {"redirect", 200, "hello", 2}};
    for (const Proxy& p : proxies) {
        for (const Case& c : cases) {
            TunnellingProxy proxy(p.mode);
            OriginServer server(p.tls);
            ASSERT_TRUE(proxy.isListening() && server.isListening());
            qputenv("SSL_CERT_FILE", server.certificateFile().toLocal8Bit());
            qputenv(p.tls ? "https_proxy" : "http_proxy", proxy.address());
            const QString host = QString::fromLatin1(OriginServer::kTestHost);
            const QUrl small = server.url("/small", host);
            const QUrl second =
                QByteArray(c.path) == "redirect"
                    ? server.url(
                          "/to?" + QString::fromLatin1(QUrl::toPercentEncoding(small.toString())),
                          host)
                    : server.url(QString::fromLatin1(c.path), host);
            const std::string what =
                proxy.address().left(proxy.address().indexOf(':')).toStdString() +
                (p.tls ? " https " : " http ") + c.path;
            for (const auto& [address, status, body] :
                 {std::tuple{small, 200, "hello"}, std::tuple{second, c.status, c.body},
                  std::tuple{small, 200, "hello"}}) {
                std::unique_ptr<BoundedReply> reply(
                    BoundedReply::get(QNetworkRequest(address), {kCap, 30s}));
                int statusAtHead = 0;
                QObject::connect(reply.get(), &BoundedReply::headReceived,
                                 [&] { statusAtHead = reply->status(); });
                ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 30000)) << what;
                EXPECT_EQ(reply->outcome(), Outcome::Complete)
                    << what << ": " << reply->errorText().toStdString();
                EXPECT_EQ(statusAtHead, status) << what;
                EXPECT_EQ(reply->status(), status) << what;
                EXPECT_EQ(reply->body(), body) << what;
            }
            // Kept connections through the proxy carried them all.
            EXPECT_EQ(proxy.carried(), c.connections) << what;
            EXPECT_EQ(server.accepted(), c.connections) << what;
        }
    }
}

// A failure before anything came from beyond the proxy is the proxy's, in its words; one after
// the proxy's tunnel was made is the server's.
TEST_F(ProxyTest, AFailureBeforeTheServerIsReachedNamesTheProxy) {
    QByteArray closedProxy;
    {
        const TunnellingProxy gone;
        closedProxy = gone.address();  // nothing listens there once it has gone
    }
    TunnellingProxy silent(TunnellingProxy::Mode::Silent);
    TunnellingProxy carrying;
    OriginServer plain(false);
    OriginServer secure(true);
    ASSERT_TRUE(silent.isListening() && carrying.isListening() && plain.isListening() &&
                secure.isListening());
    struct Case {
        const char* what;
        QByteArray proxy;
        const OriginServer* server;
        bool trusted;
        Outcome outcome;
        const char* words;
        const char* orWords = nullptr;
    };
    const Case cases[] = {
        {"an unreachable proxy, https", closedProxy, &secure, true, Outcome::Unreachable,
         "the proxy could not be connected to"},
        {"an unreachable proxy, http", closedProxy, &plain, true, Outcome::Unreachable,
         "the proxy could not be connected to"},
        // The tunnel not made within the silence time-out is a connection not made in time too.
        {"a silent proxy, https", silent.address(), &secure, true, Outcome::Unreachable,
         "the proxy said nothing for 400 ms", "no connection to the proxy within the time allowed"},
        {"a silent proxy, http", silent.address(), &plain, true, Outcome::Unreachable,
         "the proxy said nothing for 400 ms"},
        {"a server not trusted, through a tunnel", carrying.address(), &secure, false,
         Outcome::Unreachable, "no secure connection could be made with the server"},
        {"no proxy, an unreachable server",
         {},
         nullptr,
         true,
         Outcome::Unreachable,
         "the server could not be connected to"},
    };
    for (const Case& c : cases) {
        qputenv("http_proxy", c.proxy);
        qputenv("https_proxy", c.proxy);
        if (c.trusted) {
            qputenv("SSL_CERT_FILE", secure.certificateFile().toLocal8Bit());
        } else {
            qunsetenv("SSL_CERT_FILE");
        }
        const QUrl address =
            c.server != nullptr
                ? c.server->url("/small", QString::fromLatin1(OriginServer::kTestHost))
                : QUrl(QString::fromLatin1(closedProxy) + QStringLiteral("/small"));
        QNetworkRequest request(address);
        request.setTransferTimeout(400);
        const auto reply = finishedReply(request, {kCap, 30s});
        EXPECT_EQ(reply->outcome(), c.outcome) << c.what;
        const QString words = reply->errorText();
        EXPECT_TRUE(words == QLatin1String(c.words) ||
                    (c.orWords != nullptr && words == QLatin1String(c.orWords)))
            << c.what << ": " << words.toStdString();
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

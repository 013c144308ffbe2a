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

// The byte cap passed as the first of every request's limits here: 64 KiB, far above any body
// these tests fetch. The refusal test also checks that a body never grows past it.
constexpr qint64 kCap = 64 * 1024;
// Every variable the proxy rule or the reader may read. Each is saved and cleared before each test
// so that the machine's own settings cannot steer a case. SSL_CERT_FILE is listed because tests
// point it at a server's certificate.
constexpr std::array<const char*, 8> kProxyVariables{"http_proxy", "https_proxy",  "HTTPS_PROXY",
                                                     "all_proxy",  "ALL_PROXY",    "no_proxy",
                                                     "NO_PROXY",   "SSL_CERT_FILE"};

// Fixture that gives each test an empty proxy environment and puts the caller's environment back
// afterwards, whatever the test set in between.
class ProxyTest : public testsupport::PlatformTest {
protected:
    // The base set-up runs first; only then is each variable saved as it stands and unset.
    void SetUp() override {
        PlatformTest::SetUp();
        for (const char* name : kProxyVariables) {
            // qgetenv returns a null array for an unset variable and an empty, non-null one for a
            // variable set to nothing, so TearDown can tell the two apart.
            m_saved.append({name, qgetenv(name)});
            qunsetenv(name);
        }
    }
    // Variables are restored before the base tear-down, undoing SetUp in reverse order.
    void TearDown() override {
        for (const auto& [name, value] : std::as_const(m_saved)) {
            // A variable that was unset stays unset rather than coming back set to an empty
            // string.
            if (value.isNull()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        }
        PlatformTest::TearDown();
    }
    // Points both the http and the https variable at one test proxy. all_proxy stays unset unless
    // a test sets it itself.
    static void useProxy(const TunnellingProxy& proxy) {
        qputenv("http_proxy", proxy.address());
        qputenv("https_proxy", proxy.address());
    }

private:
    // Pairs of a variable's name and its saved value. The names point into kProxyVariables' string
    // literals, which outlive every test.
    QList<QPair<const char*, QByteArray>> m_saved;
};

// Runs once over plain http and once over TLS. Each round builds its own proxy and server, so the
// carried count below starts from zero.
TEST_F(ProxyTest, ThroughTheProxyTheReaderIsToldTheServersHead) {
    for (const bool tls : {false, true}) {
        TunnellingProxy proxy;
        OriginServer server(tls);
        ASSERT_TRUE(proxy.isListening() && server.isListening());
        // The reader trusts the test server's certificate only through this file, so the https
        // round depends on it.
        qputenv("SSL_CERT_FILE", server.certificateFile().toLocal8Bit());
        useProxy(proxy);
        // A name only the proxy knows: the reader can reach it through the proxy alone.
        const QUrl address = server.url("/small", QString::fromLatin1(OriginServer::kTestHost));
        std::unique_ptr<BoundedReply> reply(
            BoundedReply::get(QNetworkRequest(address), {kCap, 30s}));
        // The head's values are caught inside the headReceived handler, so they show what a reader
        // sees when the head arrives. The start values 0, -2 and "unread" fail the checks below if
        // the handler never runs.
        int statusAtHead = 0;
        qint64 lengthAtHead = -2;
        QByteArray proxyHeaderAtHead = "unread";
        QObject::connect(reply.get(), &BoundedReply::headReceived, [&] {
            statusAtHead = reply->status();
            lengthAtHead = reply->contentLength();
            // A Proxy-Agent header would belong to the proxy's answer to the tunnel request. An
            // empty one shows that the head passed on is the server's.
            proxyHeaderAtHead = reply->rawHeader("Proxy-Agent");
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 30000));
        const char* what = tls ? "https" : "http";
        EXPECT_TRUE(reply->isSuccess()) << what << ": " << reply->errorText().toStdString();
        EXPECT_EQ(statusAtHead, 200) << what;
        // Five bytes: the length of "hello", the body checked below.
        EXPECT_EQ(lengthAtHead, 5) << what;
        EXPECT_TRUE(proxyHeaderAtHead.isEmpty()) << what;
        EXPECT_EQ(reply->body(), "hello") << what;
        // Exactly one connection went through the proxy in each round.
        EXPECT_EQ(proxy.carried(), 1) << what;
    }
}

// all_proxy is set as well, so none of the three variables could send these hosts to the proxy.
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
        // A 500 ms connect limit keeps each address that leads nowhere from holding up the loop.
        // For the nine cases that is at most about 4.5 s of connecting.
        BoundedReply::Limits limits{kCap, 10s};
        limits.connect = 500ms;
        const auto reply = finishedReply(QNetworkRequest(address), limits);
        EXPECT_EQ(reply->isSuccess(), c.reachable) << c.host;
        // Zero after every case, reachable or not: no failure may come from the proxy having been
        // tried.
        EXPECT_EQ(proxy.carried(), 0) << c.host;
    }
}

// Only proxyFor is asked here and no connection is made, so the proxy hosts need not exist. An
// empty answer means the request goes direct.
TEST_F(ProxyTest, TheRuleSendsHostsOnTheInternetToTheEnvironmentsProxy) {
    // http and https get different proxies, so each case shows which scheme's variable was chosen.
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
    // Upper case and a final dot must change nothing, as for the fixed names above.
    for (const QString& name : {own, own.toUpper(), own + QLatin1Char('.')}) {
        EXPECT_EQ(platform::ProxyRule::proxyFor(QUrl(QStringLiteral("http://%1/").arg(name))), "")
            << name.toStdString();
    }
}

// Both schemes share one proxy here, so only no_proxy decides whether the answer is empty.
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
    // Each case runs once under the lower-case name and once under the upper-case one, with the
    // other unset, so each spelling is shown to be read on its own.
    for (const char* variable : {"no_proxy", "NO_PROXY"}) {
        for (const Case& c : cases) {
            // Both spellings are cleared before each case so that the previous case's list cannot
            // linger under the other name.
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
    // Each proxy kind paired with the transport it is tried with: Carry with TLS only, Socks5 both
    // with and without it.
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
    // "redirect" is a marker, not a path. The second request becomes /to? with the /small address
    // as its query, and it is counted as two connections.
    const Case cases[] = {
        {"/small", 200, "hello", 1}, {"/missing", 404, "none", 1}, {"redirect", 200, "hello", 2}};
    for (const Proxy& p : proxies) {
        for (const Case& c : cases) {
            // A fresh proxy and server for each case, so the connection counts at the end start
            // from zero.
            TunnellingProxy proxy(p.mode);
            OriginServer server(p.tls);
            ASSERT_TRUE(proxy.isListening() && server.isListening());
            qputenv("SSL_CERT_FILE", server.certificateFile().toLocal8Bit());
            // Only the variable for the scheme in use matters to these requests.
            qputenv(p.tls ? "https_proxy" : "http_proxy", proxy.address());
            const QString host = QString::fromLatin1(OriginServer::kTestHost);
            const QUrl small = server.url("/small", host);
            // toPercentEncoding encodes the whole /small address, its "://", "/" and ":" included,
            // so it travels as a single query value.
            const QUrl second =
                QByteArray(c.path) == "redirect"
                    ? server.url(
                          "/to?" + QString::fromLatin1(QUrl::toPercentEncoding(small.toString())),
                          host)
                    : server.url(QString::fromLatin1(c.path), host);
            // Label for failure messages: the proxy address up to its first colon, then the
            // transport and the case's path.
            const std::string what =
                proxy.address().left(proxy.address().indexOf(':')).toStdString() +
                (p.tls ? " https " : " http ") + c.path;
            // Three requests in turn: /small, the case's own, then /small again. The later ones go
            // over what the earlier ones left open, and each must still be told the server's head.
            for (const auto& [address, status, body] :
                 {std::tuple{small, 200, "hello"}, std::tuple{second, c.status, c.body},
                  std::tuple{small, 200, "hello"}}) {
                std::unique_ptr<BoundedReply> reply(
                    BoundedReply::get(QNetworkRequest(address), {kCap, 30s}));
                int statusAtHead = 0;
                QObject::connect(reply.get(), &BoundedReply::headReceived,
                                 [&] { statusAtHead = reply->status(); });
                // An ASSERT here leaves the whole test on the first hang, so later cases are not
                // run against a stuck reply.
                ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 30000)) << what;
                EXPECT_EQ(reply->outcome(), Outcome::Complete)
                    << what << ": " << reply->errorText().toStdString();
                // The status seen at headReceived and the one at the end must agree and be the
                // server's, so no answer of the proxy's shows through.
                EXPECT_EQ(statusAtHead, status) << what;
                EXPECT_EQ(reply->status(), status) << what;
                EXPECT_EQ(reply->body(), body) << what;
            }
            // Kept connections through the proxy carried them all.
            EXPECT_EQ(proxy.carried(), c.connections) << what;
            // The server accepted as many connections as the proxy carried, so each carried
            // connection reached it and none went around the proxy.
            EXPECT_EQ(server.accepted(), c.connections) << what;
        }
    }
}

// A failure before anything came from beyond the proxy is the proxy's, in its words; one after
// the proxy's tunnel was made is the server's.
TEST_F(ProxyTest, AFailureBeforeTheServerIsReachedNamesTheProxy) {
    // An address where nothing listens. The proxy is made and destroyed inside the block, and only
    // its address is kept.
    QByteArray closedProxy;
    {
        const TunnellingProxy gone;
        closedProxy = gone.address();  // nothing listens there once it has gone
    }
    // silent never answers, carrying passes connections on, and plain and secure are the servers
    // the cases aim at.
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
        // A second accepted wording for a case that may end either way; null where only one
        // wording is right.
        const char* orWords = nullptr;
    };
    // The last case has no server: it uses the closed address itself as the server, with empty
    // proxy variables, so its failure must be worded as the server's.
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
        // For the last case c.proxy is empty, so both variables are set to an empty value, which
        // that case expects to mean no proxy.
        qputenv("http_proxy", c.proxy);
        qputenv("https_proxy", c.proxy);
        // Trust comes only from this variable. With it unset, the tunnel is made but no secure
        // connection with the server is, and that failure must be the server's, not the proxy's.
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
        // A 400 ms silence limit: the same figure the silent proxy's expected words name.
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
    // The 407 proxy sends a body that never ends. The request must still end, naming the proxy's
    // status. Through a tunnel the words say "connection", where the plain http test further down
    // says "request".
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
        // Whatever body the refusal carried, the reply keeps no more than the cap.
        EXPECT_LE(reply->body().size(), kCap) << c.what;
        // What the proxy got into its socket: its buffers' worth, not an endless body.
        EXPECT_LT(proxy.refusalBytes(), 8LL * 1024 * 1024) << c.what;
    }
}

// Where each local network ends, an address to either side of its edge: 172.16/12 is 172.16 to
// 172.31 alone, and so on for each network, as its prefix says.
TEST_F(ProxyTest, EachLocalNetworkEndsWhereItsPrefixSays) {
    // Only http_proxy is needed, since every case below is an http address.
    qputenv("http_proxy", "http://proxy.example:3128");
    struct Case {
        const char* host;
        bool direct;
    };
    const Case cases[] = {
        {"126.255.255.255", false},
        {"127.0.0.0", true},
        {"127.255.255.255", true},
        {"128.0.0.0", false},
        {"9.255.255.255", false},
        {"10.0.0.0", true},
        {"10.255.255.255", true},
        {"11.0.0.0", false},
        {"172.0.0.0", false},
        {"172.0.0.1", false},
        {"172.8.1.1", false},
        {"172.15.255.255", false},
        {"172.16.0.0", true},
        {"172.24.7.7", true},
        {"172.31.255.255", true},
        {"172.32.0.0", false},
        {"172.63.255.255", false},
        {"172.255.255.255", false},
        {"[::ffff:172.15.255.255]", false},
        {"[::ffff:172.16.0.0]", true},
        {"[::ffff:172.31.255.255]", true},
        {"[::ffff:172.32.0.0]", false},
        {"192.167.255.255", false},
        {"192.168.0.0", true},
        {"192.168.255.255", true},
        {"192.169.0.0", false},
        {"169.253.255.255", false},
        {"169.254.0.0", true},
        {"169.254.255.255", true},
        {"169.255.0.0", false},
        {"[fe7f:ffff::1]", false},
        {"[fe80::]", true},
        {"[febf:ffff::1]", true},
        {"[fec0::]", false},
        {"[fbff:ffff::1]", false},
        {"[fc00::]", true},
        {"[fdff:ffff::1]", true},
        {"[fe00::]", false},
    };
    for (const Case& c : cases) {
        const QUrl address(QStringLiteral("http://%1/").arg(QString::fromLatin1(c.host)));
        // An address Qt cannot parse would make proxyFor's answer meaningless, so the test stops
        // there.
        ASSERT_TRUE(address.isValid()) << c.host;
        EXPECT_EQ(platform::ProxyRule::proxyFor(address).isEmpty(), c.direct) << c.host;
    }
}

// Names only the local network knows (multicast DNS ".local" names, names of a single label) go
// direct, whatever the case or a final dot; a name that merely contains "local" goes through.
TEST_F(ProxyTest, TheLocalNetworksNamesGoDirect) {
    qputenv("http_proxy", "http://proxy.example:3128");
    qputenv("https_proxy", "http://proxy.example:3128");
    struct Case {
        const char* address;
        bool direct;
    };
    // A single label, with or without a final dot ("host", "intranet.", even "local"), goes
    // direct. "local" has to be a whole final label: localnet or a .local in the middle of a name
    // goes to the proxy.
    const Case cases[] = {
        {"http://printer.local/", true},
        {"https://printer.local:631/", true},
        {"http://nas.local./", true},
        {"http://NAS.Local/", true},
        {"http://kitchen.tablet.local/", true},
        {"http://host/", true},
        {"http://intranet./", true},
        {"https://local/", true},
        {"http://local.example.org/", false},
        {"http://printer.local.example.org/", false},
        {"http://printerlocal.org/", false},
        {"http://example.localnet/", false},
        {"http://tiles.example.org/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ProxyRule::proxyFor(QUrl(QString::fromLatin1(c.address))).isEmpty(),
                  c.direct)
            << c.address;
    }
}

// The same through the reader, to a real proxy listening: the local network's names never reach
// it (they are looked up here, and lead nowhere on this machine), an internet name does.
TEST_F(ProxyTest, TheLocalNetworksNamesNeverReachTheProxy) {
    TunnellingProxy proxy;
    OriginServer server(false);
    ASSERT_TRUE(proxy.isListening() && server.isListening());
    useProxy(proxy);
    // all_proxy is set too, so no variable is left that could carry a local name to the proxy.
    qputenv("all_proxy", proxy.address());
    struct Case {
        const char* host;
        bool throughTheProxy;
    };
    // kTestHost is a name only the proxy knows, so it can succeed only when carried. The local
    // names are looked up here and fail without reaching the proxy.
    const Case cases[] = {
        {"printer.local", false},
        {"host", false},
        {"nas.local.", false},
        {OriginServer::kTestHost, true},
    };
    for (const Case& c : cases) {
        // One proxy serves all the cases, so each case counts only what it added.
        const int before = proxy.carried();
        QNetworkRequest request(server.url("/small", QString::fromLatin1(c.host)));
        // The 2 s silence and connect limits keep the cases that fail short.
        request.setTransferTimeout(2000);
        BoundedReply::Limits limits{kCap, 5s};
        limits.connect = 2s;
        const auto reply = finishedReply(request, limits);
        // Exactly one carried connection for the internet name, none for a local one.
        EXPECT_EQ(proxy.carried() - before, c.throughTheProxy ? 1 : 0) << c.host;
        EXPECT_EQ(reply->isSuccess(), c.throughTheProxy)
            << c.host << ": " << reply->errorText().toStdString();
    }
}

// An http proxy answers a plain http request in the server's place: its own 502, 503 or 504 (it
// cannot reach the server) ends the request as a failure naming the proxy, as over a tunnel, its
// status apart from the server's. The server's own 502, 503 or 504 passed on cannot be told from
// the proxy's, so it is taken as the proxy's too; any other status of the server's is its own,
// and through a tunnel every status after the tunnel is the server's.
TEST_F(ProxyTest, AGatewaysFailureFromAnHttpProxyEndsAsAFailureNamingTheProxy) {
    // A port where nothing listens, taken from a server made and destroyed in the block. The
    // upstream-down case points the request at it.
    int closedPort = 0;
    {
        const OriginServer gone(false);
        closedPort = gone.port();  // nothing listens there once it has gone
    }
    struct Case {
        const char* what;
        TunnellingProxy::Mode mode;
        bool tls;
        const char* path;
        Outcome outcome;
        int status;
        // The status the reply names as the proxy's; 0 where the status is the server's, just as
        // status is 0 where it is the proxy's.
        int proxyStatus;
        const char* words;
        bool serverGone = false;
    };
    // Over plain http there is no tunnel, so the server's 503 passed on by a carrying proxy is
    // judged the proxy's (proxyStatus 503, status 0), while its 500 and 404 stay the server's and
    // end Complete. Through a tunnel, with tls set, the server's 502 and 503 stay its own.
    const Case cases[] = {
        {"the proxy's 502", TunnellingProxy::Mode::Refuse502, false, "/small", Outcome::Unreachable,
         0, 502, "the proxy refused the request (status 502)"},
        {"the proxy's 503", TunnellingProxy::Mode::Refuse503, false, "/small", Outcome::Unreachable,
         0, 503, "the proxy refused the request (status 503)"},
        {"the proxy's 504", TunnellingProxy::Mode::Refuse504, false, "/small", Outcome::Unreachable,
         0, 504, "the proxy refused the request (status 504)"},
        {"the proxy's 502, its upstream down", TunnellingProxy::Mode::Carry, false, "/small",
         Outcome::Unreachable, 0, 502, "the proxy refused the request (status 502)", true},
        {"the proxy's 407", TunnellingProxy::Mode::Refuse407Endless, false, "/small",
         Outcome::Unreachable, 0, 407, "the proxy asks for credentials (status 407)"},
        {"the server's 503 passed on", TunnellingProxy::Mode::Carry, false, "/status?503",
         Outcome::Unreachable, 0, 503, "the proxy refused the request (status 503)"},
        {"the server's 500 passed on", TunnellingProxy::Mode::Carry, false, "/status?500",
         Outcome::Complete, 500, 0, "the server answered with status 500"},
        {"the server's 404 passed on", TunnellingProxy::Mode::Carry, false, "/missing",
         Outcome::Complete, 404, 0, "the server answered with status 404"},
        {"the proxy's 503 to a tunnel", TunnellingProxy::Mode::Refuse503, true, "/small",
         Outcome::Unreachable, 0, 503, "the proxy refused the connection (status 503)"},
        {"the proxy's 504 to a tunnel", TunnellingProxy::Mode::Refuse504, true, "/small",
         Outcome::Unreachable, 0, 504, "the proxy refused the connection (status 504)"},
        {"the server's 502 through a tunnel", TunnellingProxy::Mode::Carry, true, "/status?502",
         Outcome::Complete, 502, 0, "the server answered with status 502"},
        {"the server's 503 through a tunnel", TunnellingProxy::Mode::Carry, true, "/status?503",
         Outcome::Complete, 503, 0, "the server answered with status 503"},
    };
    for (const Case& c : cases) {
        TunnellingProxy proxy(c.mode);
        OriginServer server(c.tls);
        ASSERT_TRUE(proxy.isListening() && server.isListening());
        qputenv("SSL_CERT_FILE", server.certificateFile().toLocal8Bit());
        useProxy(proxy);
        QUrl address =
            server.url(QString::fromLatin1(c.path), QString::fromLatin1(OriginServer::kTestHost));
        // The carrying proxy is sent to the closed port, so it cannot reach the server and must
        // answer 502 itself.
        if (c.serverGone) {
            address.setPort(closedPort);
        }
        const auto reply = finishedReply(QNetworkRequest(address), {kCap, 30s});
        EXPECT_EQ(reply->outcome(), c.outcome) << c.what;
        EXPECT_EQ(reply->status(), c.status) << c.what;
        EXPECT_EQ(reply->proxyStatus(), c.proxyStatus) << c.what;
        EXPECT_EQ(reply->errorText(), QString::fromLatin1(c.words)) << c.what;
        // One connection to the proxy in every case, refused or carried.
        EXPECT_EQ(proxy.carried(), 1) << c.what;
    }
}

// A redirect between an address naming its scheme's default port and one leaving it out stays
// within one origin: the caller's credentials go on. (The proxy stands in for ports 80 and 443,
// carrying them to the test's servers.) Another port is another origin.
TEST_F(ProxyTest, TheDefaultPortNamedOrNotIsOneOriginOnARedirect) {
    struct Case {
        const char* what;
        const char* from;  // the port the first address names: "" for none
        const char* to;    // the port the redirect names: "" for none, "*" for the server's own
        bool kept;
    };
    // "default" names :80 or :443, which the proxy carries to the server's real port. "*" names
    // that real port outright: another origin than the default one, even though it reaches the
    // same server.
    const Case cases[] = {
        {"from no port to the default port named", "", "default", true},
        {"from the default port named to no port", "default", "", true},
        {"from no port to no port", "", "", true},
        {"from no port to another port", "", "*", false},
    };
    for (const bool tls : {false, true}) {
        for (const Case& c : cases) {
            // A proxy of its own for each: none of its connections is kept for the next case.
            TunnellingProxy proxy;
            OriginServer server(tls);
            ASSERT_TRUE(proxy.isListening() && server.isListening());
            qputenv("SSL_CERT_FILE", server.certificateFile().toLocal8Bit());
            useProxy(proxy);
            // Connections to ports 80 and 443 go on to the test server, so addresses with and
            // without the default port land on one server.
            proxy.carryDefaultPortsTo(server.port());
            const QString scheme = tls ? QStringLiteral("https") : QStringLiteral("http");
            const auto address = [&](const QByteArray& port, const QString& path) {
                const QString named = port == "default"
                                          ? (tls ? QStringLiteral(":443") : QStringLiteral(":80"))
                                      : port == "*" ? QStringLiteral(":%1").arg(server.port())
                                                    : QString();
                return QStringLiteral("%1://%2%3%4")
                    .arg(scheme, QString::fromLatin1(OriginServer::kTestHost), named, path);
            };
            const std::string what = scheme.toStdString() + " " + c.what;
            // A token of its own for each case, so one case's header cannot pass for another's.
            const QByteArray secret = QByteArray("Bearer secret-") + c.what;
            const QString landing = address(c.to, QStringLiteral("/landing"));
            QNetworkRequest request(QUrl(
                address(c.from, "/to?" + QString::fromLatin1(QUrl::toPercentEncoding(landing)))));
            request.setRawHeader("Authorization", secret);
            const auto reply = finishedReply(request, {kCap, 30s});
            EXPECT_TRUE(reply->isSuccess()) << what << ": " << reply->errorText().toStdString();
            EXPECT_EQ(reply->body(), "landed") << what;
            const std::vector<QByteArray> seen = server.requests();
            // Two requests at the server: the /to one and then the landing one.
            ASSERT_EQ(seen.size(), 2u) << what;
            EXPECT_TRUE(seen.back().startsWith("GET /landing ")) << what;
            // The Authorization header reaches the landing request only when the redirect stays
            // within one origin.
            EXPECT_EQ(seen.back().contains(secret), c.kept) << what;
        }
    }
}

}  // namespace

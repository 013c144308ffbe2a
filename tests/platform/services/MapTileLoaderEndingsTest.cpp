// The map's kept tiles under the endings a server or a proxy can give a request byte by byte:
// answers no ordinary server sends (a redirect loop, a 206 or a 304 to a plain request, an interim
// answer and then nothing, broken chunk framing), a TLS handshake with a plain server, a proxy
// that closes its tunnel or is not there.
#include <QNetworkDiskCache>
#include <QTest>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/MapTileLoader.h"
#include "support/FakeMapServices.h"
#include "support/LoopbackListener.h"
#include "support/OriginServer.h"
#include "support/PlatformTest.h"
#include "support/ScopedEnvironment.h"

namespace {

using platform::MapTileLoader;
using platform::webmercator::TileKey;
using testsupport::FakeTileServer;
using namespace std::chrono_literals;

// A server on 127.0.0.1 that reads each request's head and answers it with the bytes `answer`
// gives for that head, then closes the connection; or, `atOnce`, answers as a client connects,
// whatever it sends.
class CannedServer {
public:
    using Answer = std::function<QByteArray(const QByteArray& head)>;

    explicit CannedServer(Answer answer, bool atOnce = false)
        : m_answer(std::move(answer)), m_atOnce(atOnce) {
        // When no loopback listener can be opened, no acceptor thread starts and isListening()
        // reports false, so each case asserts on it before relying on the server.
        m_listener = testsupport::listenOnLoopback(m_port);
        if (m_listener >= 0) {
            // Accepts connections until acceptNext returns a negative value, which the loop takes
            // as the end. Each connection gets its own thread running serve. The socket and the
            // thread are recorded under m_mutex, the same mutex handed to stopServing with both
            // lists, so the destructor sees every connection made so far.
            m_acceptor = std::thread([this] {
                for (int socket; (socket = testsupport::acceptNext(m_listener, m_stopping)) >= 0;) {
                    const std::lock_guard lock(m_mutex);
                    m_sockets.push_back(socket);
                    m_threads.emplace_back([this, socket] { serve(socket); });
                }
            });
        }
    }
    ~CannedServer() {
        // Hands the stop flag, the acceptor, the mutex and the recorded sockets and threads to
        // stopServing in one group, so every thread that captured this is dealt with before the
        // members go.
        testsupport::stopServing({m_stopping, m_acceptor, m_mutex, m_sockets, m_threads},
                                 m_listener, true);
    }
    // Copying is deleted because the acceptor and every serve thread hold `this`; a copy would
    // share none of their state.
    CannedServer(const CannedServer&) = delete;
    CannedServer& operator=(const CannedServer&) = delete;

    bool isListening() const { return m_listener >= 0; }
    int port() const { return m_port; }
    // Requests answered (connections, when answering at once).
    int requests() const { return m_requests.load(); }

private:
    // Reads the request head, unless answering at once, until it holds the blank line, reaches 64
    // KiB or the server is stopping. Each poll waits at most 50 ms, so m_stopping is seen soon
    // even while a client sends nothing. A recv of 0 or an error ends the connection unanswered
    // and uncounted. The head may hold bytes past the blank line; they are passed on with it.
    void serve(int socket) {
        QByteArray head;
        while (!m_atOnce && !head.contains("\r\n\r\n") && head.size() < 64 * 1024 && !m_stopping) {
            pollfd wait{socket, POLLIN, 0};
            if (::poll(&wait, 1, 50) <= 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::recv(socket, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                return;
            }
            head.append(buffer, n);
        }
        // Counted before the answer is sent, so a request whose answer the client cuts off still
        // counts for the EXPECT_GE on requests().
        ++m_requests;
        const QByteArray bytes = m_answer(head);
        // send can take fewer bytes than offered, so the loop resends the rest. MSG_NOSIGNAL turns
        // a client that already hung up into a failed send rather than SIGPIPE. Shutting both
        // directions afterwards is what ends every answer: the client sees the connection close
        // right after the last byte.
        for (qsizetype sent = 0; sent < bytes.size() && !m_stopping;) {
            const ssize_t n =
                ::send(socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += n;
        }
        ::shutdown(socket, SHUT_RDWR);
    }

    Answer m_answer;
    bool m_atOnce = false;
    int m_listener = -1;
    int m_port = 0;
    // Read by the acceptor and every serve thread while the destructor sets it, hence atomic.
    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_requests = 0;
    std::mutex m_mutex;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

// Each header must already end in CRLF; one more CRLF closes the head. For example,
// withHead("HTTP/1.1 204 No Content", "") gives "HTTP/1.1 204 No Content\r\n\r\n" with no body.
QByteArray withHead(const QByteArray& statusLine, const QByteArray& headers,
                    const QByteArray& body = {}) {
    return statusLine + "\r\n" + headers + "\r\n" + body;
}

class MapTileLoaderEndingsTest : public testsupport::UiTest {
protected:
    // The images tile() returns here are ignored; the calls only start the loads. Returns false if
    // the loader is not idle within 60 s, which is longer than any request deadline the tests set.
    static bool fetch(MapTileLoader& loader, const QList<TileKey>& keys) {
        for (const TileKey& key : keys) {
            (void)loader.tile(key);
        }
        return QTest::qWaitFor([&] { return loader.isIdle(); }, 60000);
    }
    // Opens a cache of its own on the loader's directory; valid metadata for the tile's URL means
    // an entry for it is on disk.
    bool keptOnDisk(const TileKey& key) const {
        QNetworkDiskCache cache;
        cache.setCacheDirectory(home() + QStringLiteral("/Library/Caches/MapTiles"));
        return cache.metaData(MapTileLoader::tileUrl(key)).isValid();
    }
};

// A tile kept on disk past its expiry is asked for again; none of these endings is a new tile
// nor the server's word that there is none, so the kept tile is drawn, stays on disk, and the map
// is offline.
TEST_F(MapTileLoaderEndingsTest, NoOddEndingDeletesAKeptTile) {
    // Plain and Tls go straight to a server on 127.0.0.1. ProxyTunnel and PlainProxy reach the
    // test host through a proxy named in https_proxy or http_proxy. Socks names a SOCKS proxy at
    // port 1 in all_proxy.
    enum class Route { Plain, Tls, ProxyTunnel, PlainProxy, Socks };
    struct Case {
        const char* what;
        Route route;
        // Given the request head and its request-target. A case with an empty answer starts no
        // CannedServer.
        std::function<QByteArray(const QByteArray& head, const QByteArray& path)> answer;
    };
    // Both pictures are made for zoom 11 while the kept tiles are zoom 10, so the colour check at
    // pixel 100,100 would tell any of them from the kept tile. The small one has a side of 128.
    const QByteArray newTile = FakeTileServer::tilePng(11, 0, 0);
    const QByteArray small = FakeTileServer::tilePng(11, 0, 0, 128);
    const Case cases[] = {
        {"a redirect to itself, past the limit", Route::Plain,
         [](const QByteArray&, const QByteArray& path) {
             // Redirects each request to its own path, so a client that follows redirects keeps
             // asking for the same tile until it gives up.
             return withHead("HTTP/1.1 301 Moved",
                             "Location: " + path + "\r\nContent-Length: 0\r\n");
         }},
        {"a redirect from https to plain http", Route::Tls, {}},
        {"a 200 announcing more than it sends", Route::Plain,
         [&](const QByteArray&, const QByteArray&) {
             // Announces 100000 bytes but sends only the tile, then the connection closes.
             return withHead("HTTP/1.1 200 OK", "Content-Length: 100000\r\n", newTile);
         }},
        {"a 206 to a request for the whole", Route::Plain,
         [&](const QByteArray&, const QByteArray&) {
             return withHead("HTTP/1.1 206 Partial Content",
                             "Content-Range: bytes 0-99/" + QByteArray::number(newTile.size()) +
                                 "\r\nContent-Length: 100\r\n",
                             newTile.left(100));
         }},
        {"a 304 to a request with no condition", Route::Plain,
         [](const QByteArray&, const QByteArray&) {
             return withHead("HTTP/1.1 304 Not Modified", "");
         }},
        {"a 204", Route::Plain,
         [](const QByteArray&, const QByteArray&) {
             return withHead("HTTP/1.1 204 No Content", "");
         }},
        {"a 100 and then the connection closed", Route::Plain,
         [](const QByteArray&, const QByteArray&) {
             // Only the interim answer is sent; the shutdown that follows ends the connection with
             // no final answer.
             return withHead("HTTP/1.1 100 Continue", "");
         }},
        {"a 101 to a request that asked for no switch", Route::Plain,
         [&](const QByteArray&, const QByteArray&) {
             // The 101 and a complete 200 carrying the new tile go out in one stream.
             return withHead(
                 "HTTP/1.1 101 Switching Protocols", "Upgrade: other\r\n",
                 withHead("HTTP/1.1 200 OK",
                          "Content-Length: " + QByteArray::number(newTile.size()) + "\r\n",
                          newTile));
         }},
        {"a 401", Route::Plain,
         [](const QByteArray&, const QByteArray&) {
             return withHead("HTTP/1.1 401 Unauthorized",
                             "WWW-Authenticate: Basic realm=\"tiles\"\r\nContent-Length: 4\r\n",
                             "none");
         }},
        {"a 451", Route::Plain,
         [](const QByteArray&, const QByteArray&) {
             return withHead("HTTP/1.1 451 Unavailable", "Content-Length: 4\r\n", "none");
         }},
        {"a 300 with a Location", Route::Plain,
         [](const QByteArray&, const QByteArray& path) {
             return withHead("HTTP/1.1 300 Multiple Choices",
                             "Location: " + path + "\r\nContent-Length: 0\r\n");
         }},
        {"chunks with broken framing", Route::Plain,
         [&](const QByteArray&, const QByteArray&) {
             // A chunk size of zz is not hexadecimal.
             return withHead("HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n",
                             "zz\r\n" + newTile + "\r\n0\r\n\r\n");
         }},
        {"chunks whose size runs past their data", Route::Plain,
         [&](const QByteArray&, const QByteArray&) {
             // The chunk size is the tile's length plus 100 in hex, and the stream ends inside
             // that chunk with no terminating chunk.
             return withHead("HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n",
                             QByteArray::number(newTile.size() + 100, 16) + "\r\n" + newTile);
         }},
        {"a tile of another size, whole", Route::Plain,
         [&](const QByteArray&, const QByteArray&) {
             return withHead("HTTP/1.1 200 OK",
                             "Content-Length: " + QByteArray::number(small.size()) + "\r\n", small);
         }},
        {"a tile sent compressed anyway", Route::Plain,
         [&](const QByteArray&, const QByteArray&) {
             // qCompress output, announced as deflate.
             const QByteArray packed = qCompress(newTile);
             return withHead("HTTP/1.1 200 OK",
                             "Content-Encoding: deflate\r\nContent-Length: " +
                                 QByteArray::number(packed.size()) + "\r\n",
                             packed);
         }},
        {"TLS asked of a plain server", Route::Tls,
         [&](const QByteArray&, const QByteArray&) {
             // In the Tls route this server answers at once, so the plain HTTP bytes reach the
             // client while it expects a TLS handshake.
             return withHead("HTTP/1.1 200 OK",
                             "Content-Length: " + QByteArray::number(newTile.size()) + "\r\n",
                             newTile);
         }},
        {"a proxy closing the tunnel it made", Route::ProxyTunnel,
         [](const QByteArray&, const QByteArray&) {
             return withHead("HTTP/1.1 200 Connection established", "");
         }},
        {"a proxy refusing the tunnel (502)", Route::ProxyTunnel,
         [](const QByteArray&, const QByteArray&) {
             return withHead("HTTP/1.1 502 Bad Gateway", "Content-Length: 4\r\n", "none");
         }},
        {"a proxy asking credentials for the tunnel (407)", Route::ProxyTunnel,
         [](const QByteArray&, const QByteArray&) {
             return withHead("HTTP/1.1 407 Proxy Authentication Required",
                             "Proxy-Authenticate: Basic realm=\"proxy\"\r\nContent-Length: 4\r\n",
                             "none");
         }},
        {"an http proxy's 504 over plain http", Route::PlainProxy,
         [](const QByteArray&, const QByteArray&) {
             return withHead("HTTP/1.1 504 Gateway Timeout", "Content-Length: 4\r\n", "none");
         }},
        {"a SOCKS proxy not there", Route::Socks, {}},
    };
    // Clears every proxy variable so each case's route is set only by the switch below.
    testsupport::ScopedEnvironment environment;
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"}) {
        environment.unset(name);
    }
    // The TLS server whose /to redirects, for the redirect from https to plain http.
    testsupport::OriginServer secure(true);
    // The secure server is started in every case, but only the https-to-http redirect case builds
    // its address from it.
    ASSERT_TRUE(secure.isListening());
    // Points the TLS stack at the secure server's certificate through SSL_CERT_FILE, so the
    // handshake with it can succeed and the redirect itself is what the case tests.
    environment.set("SSL_CERT_FILE", secure.certificateFile().toUtf8());
    const QDateTime expired = QDateTime::currentDateTimeUtc().addDays(-1);
    int row = 0;
    for (const Case& c : cases) {
        // Each case keeps its own tile at zoom 10 with x equal to the case's index, so no case
        // finds another's disk entry.
        const TileKey kept{10, row++, 0};
        std::unique_ptr<CannedServer> server;
        if (c.answer) {
            server = std::make_unique<CannedServer>(
                [&c](const QByteArray& head) {
                    // Takes the request-target from the request line. For "GET /10/3/0.png
                    // HTTP/1.1" the second word is "/10/3/0.png". When answering at once the head
                    // is empty: indexOf gives -1, left(-1) keeps the whole empty array, and split
                    // yields one word, so "/" is passed.
                    const QByteArray line = head.left(head.indexOf("\r\n"));
                    const QList<QByteArray> words = line.split(' ');
                    return c.answer(head, words.size() > 1 ? words[1] : QByteArray("/"));
                },
                c.route == Route::Tls);
            ASSERT_TRUE(server->isListening()) << c.what;
        }
        // The port 1 fallback never reaches an address: the two cases without a server build
        // theirs from the secure server or the test host.
        const int port = server ? server->port() : 1;
        QString address;
        switch (c.route) {
            case Route::Plain:
                address = QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port);
                break;
            case Route::Tls:
                if (server) {
                    address = QStringLiteral("https://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port);
                } else {
                    // The TLS server sends every tile on to a plain http address.
                    address = QStringLiteral(
                                  "https://127.0.0.1:%1/to?http%3A%2F%2F127.0.0.1%3A1%2F"
                                  "{z}%2F{x}%2F{y}.png")
                                  .arg(secure.port());
                }
                break;
            case Route::ProxyTunnel:
                // The proxy is the CannedServer itself, so the tunnel request is what it answers,
                // and the tile host's name is never resolved.
                environment.set("https_proxy",
                                QByteArray("http://127.0.0.1:") + QByteArray::number(port));
                address = QStringLiteral("https://%1/{z}/{x}/{y}.png")
                              .arg(QLatin1String(testsupport::OriginServer::kTestHost));
                break;
            case Route::PlainProxy:
                environment.set("http_proxy",
                                QByteArray("http://127.0.0.1:") + QByteArray::number(port));
                address = QStringLiteral("http://%1/{z}/{x}/{y}.png")
                              .arg(QLatin1String(testsupport::OriginServer::kTestHost));
                break;
            case Route::Socks:
                // The h in socks5h has the proxy, not the client, resolve the test host's name, so
                // nothing is looked up locally.
                environment.set("all_proxy", "socks5h://127.0.0.1:1");
                address = QStringLiteral("http://%1/{z}/{x}/{y}.png")
                              .arg(QLatin1String(testsupport::OriginServer::kTestHost));
                break;
        }
        // Set before the loader is made, and after the proxy variables, so the loader sees this
        // case's address and route.
        environment.set("PELMORA_MAP_TILE_URL", address.toUtf8());
        // Writes the zoom-10 tile for the kept key with an expiry of a day ago, which makes the
        // loader ask for it again.
        ASSERT_TRUE(testsupport::keepTileOnDisk(
            home(), kept, FakeTileServer::tilePng(kept.zoom, kept.x, kept.y), expired))
            << c.what;

        MapTileLoader loader;
        // A 20 s deadline ends answers that never finish on their own, such as a body that never
        // fully arrives, well within fetch's 60 s.
        loader.setRequestDeadline(20s);
        ASSERT_TRUE(fetch(loader, {kept})) << c.what;
        const QImage drawn = loader.tile(kept);
        EXPECT_FALSE(drawn.isNull()) << c.what << ": the kept tile is drawn";
        if (!drawn.isNull()) {
            EXPECT_EQ(drawn.pixelColor(100, 100),
                      FakeTileServer::tileColour(kept.zoom, kept.x, kept.y))
                << c.what;
        }
        // Checked through a fresh cache object, so it shows what is on disk rather than what the
        // loader holds.
        EXPECT_TRUE(keptOnDisk(kept)) << c.what << ": the kept tile stays on disk";
        EXPECT_TRUE(loader.isOffline()) << c.what;
        if (server) {
            EXPECT_GE(server->requests(), 1) << c.what;
        }
        // Clears the proxy this case set, so the next case's route starts without it.
        environment.unset("http_proxy");
        environment.unset("https_proxy");
        environment.unset("all_proxy");
    }
}

// Closing the map while a tile is on its way: the request is given up, nothing is told of it,
// and the kept tile stays on disk for the next start.
TEST_F(MapTileLoaderEndingsTest, ClosingTheMapWhileATileIsOnItsWayKeepsTheKeptTile) {
    testsupport::ScopedEnvironment environment;
    for (const char* name : {"http_proxy", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        environment.unset(name);
    }
    FakeTileServer tiles;
    ASSERT_TRUE(tiles.isListening());
    const TileKey kept{13, 1, 0};
    ASSERT_TRUE(testsupport::keepTileOnDisk(home(), kept, FakeTileServer::tilePng(13, 1, 0),
                                            QDateTime::currentDateTimeUtc().addDays(-1)));
    // While the gate holds, the server keeps the request waiting. The wait for exactly one waiting
    // request makes sure the loader is dropped while its request is in flight and not before it
    // was sent.
    tiles.gate().hold();
    auto loader = std::make_unique<MapTileLoader>();
    (void)loader->tile(kept);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tiles.gate().waiting() == 1; }, 30000));
    // The loader is destroyed before the gate opens, so the server's answer arrives after nothing
    // is left to receive it.
    loader.reset();
    tiles.gate().release();
    MapTileLoader next;
    // A second loader on the same disk cache runs the event loop through a whole fetch before the
    // disk is checked.
    ASSERT_TRUE(fetch(next, {{13, 2, 0}}));
    EXPECT_TRUE(keptOnDisk(kept));
}

// A new answer the picture checks refuse (a captive portal's page, say) is no word from the tile
// server: the kept tiles drawn past their expiry still wait their time before they are asked for
// again, rather than at the next drawing, as they would once the server had answered.
TEST_F(MapTileLoaderEndingsTest, ARefusedNewAnswerDoesNotCutTheWaitOfTheOtherKeptTiles) {
    testsupport::ScopedEnvironment environment;
    for (const char* name : {"http_proxy", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        environment.unset(name);
    }
    FakeTileServer tiles;
    ASSERT_TRUE(tiles.isListening());
    // Every request to this server gets an answer that is not a picture.
    tiles.answerWith([](int, int, int) { return testsupport::TileAnswer::NotPicture; });
    const TileKey first{14, 1, 0};
    const TileKey second{14, 2, 0};
    for (const TileKey& key : {first, second}) {
        ASSERT_TRUE(testsupport::keepTileOnDisk(home(), key,
                                                FakeTileServer::tilePng(key.zoom, key.x, key.y),
                                                QDateTime::currentDateTimeUtc().addDays(-1)));
    }
    MapTileLoader loader;
    // A wait no loaded machine lets pass during the test.
    loader.setRetryAfter(std::chrono::hours(1));
    ASSERT_TRUE(fetch(loader, {first}));
    ASSERT_FALSE(loader.tile(first).isNull());
    ASSERT_TRUE(fetch(loader, {second}));
    ASSERT_FALSE(loader.tile(second).isNull());
    // The map is drawn again.
    ASSERT_TRUE(fetch(loader, {first, second}));
    EXPECT_EQ(tiles.requestsFor(first.zoom, first.x, first.y), 1u);
    EXPECT_EQ(tiles.requestsFor(second.zoom, second.x, second.y), 1u);
    EXPECT_TRUE(loader.isOffline());
}

// A kept tile that itself fails the picture checks is the one kept tile that goes, fresh or past
// its expiry: nothing is drawn and nothing stays on disk.
TEST_F(MapTileLoaderEndingsTest, AKeptTileThatFailsToDecodeIsRemoved) {
    testsupport::ScopedEnvironment environment;
    environment.unset("http_proxy");
    environment.unset("all_proxy");
    environment.unset("ALL_PROXY");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const bool fresh : {true, false}) {
        const TileKey kept{12, fresh ? 1 : 2, 0};
        // Port 1 is used so the expired pass cannot bring a new tile that would hide whether the
        // kept entry was removed.
        environment.set("PELMORA_MAP_TILE_URL", "http://127.0.0.1:1/{z}/{x}/{y}.png");
        // The kept bytes are a web page, not a picture. The fresh pass expires tomorrow and the
        // expired pass expired yesterday, and each pass uses its own x, so the two never share an
        // entry.
        ASSERT_TRUE(testsupport::keepTileOnDisk(home(), kept, "<html>not a tile</html>",
                                                fresh ? now.addDays(1) : now.addDays(-1)));
        MapTileLoader loader;
        ASSERT_TRUE(fetch(loader, {kept}));
        EXPECT_TRUE(loader.tile(kept).isNull()) << fresh;
        // The check runs for both passes, so a kept entry that fails to decode goes whatever its
        // expiry.
        EXPECT_FALSE(keptOnDisk(kept)) << fresh;
    }
}

}  // namespace

// Fakes of the map's online services for tests, each a real HTTP server (cpp-httplib) on
// 127.0.0.1 at a free port, on a thread of its own, recording what it was asked:
// - place names: GET /reverse answers what the test set (status and body), optionally held back
//   until the test lets it go (a slow service);
// - tiles: GET /<z>/<x>/<y>.png answers a 256 × 256 PNG filled with tileColour(z, x, y), to be
//   kept for a week, or 404 for tiles that do not exist; or, as the test chooses per tile, a
//   hostile answer (TileAnswer).
// Both point the application's setting at themselves while they live (and at a closed local port
// afterwards). Handlers run on the servers' threads; the members are safe from any thread.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "platform/services/WebMercator.h"
#include "support/HostileAnswers.h"

namespace testsupport {

struct FakeRequest {
    std::string path;
    std::map<std::string, std::string> params;
    std::string userAgent;
    std::chrono::steady_clock::time_point arrived;
};

// Holds answers back until released (or the server stops); counts the answers held at once.
class AnswerGate {
public:
    void hold();
    void release();
    // Called by a handler: waits while held, checking `stopping` now and then.
    void pass(const LoopbackHttpServer& server);
    int waiting() const;
    int mostAtOnce() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_holding = false;
    int m_inside = 0;
    int m_most = 0;
};

class FakeRequestLog {
public:
    void record(FakeRequest request);
    std::vector<FakeRequest> requests() const;
    size_t count() const;

private:
    mutable std::mutex m_mutex;
    std::vector<FakeRequest> m_requests;
};

class FakeGeocoder {
public:
    FakeGeocoder();
    ~FakeGeocoder();
    FakeGeocoder(const FakeGeocoder&) = delete;
    FakeGeocoder& operator=(const FakeGeocoder&) = delete;

    bool isListening() const { return m_http.isListening(); }
    void answer(int status, std::string body, std::string contentType = "application/json");
    // Answers from now on as a hostile service does (until answer() is called again).
    void answerHostile(Hostility hostility);
    long long hostileBytesSent() const { return m_hostileSent; }
    // Answers wait while the gate holds them.
    AnswerGate& gate() { return m_gate; }
    const FakeRequestLog& log() const { return m_log; }

private:
    FakeRequestLog m_log;
    AnswerGate m_gate;
    mutable std::mutex m_mutex;
    int m_status = 200;
    std::string m_body = "{}";
    std::string m_contentType = "application/json";
    std::optional<Hostility> m_hostility;
    std::atomic<long long> m_hostileSent = 0;
    LoopbackHttpServer m_http;
};

enum class TileAnswer {
    Picture,     // the tile's PNG
    Bomb,        // a small PNG of the tile's colour declaring kBombSide × kBombSide pixels
    NotPicture,  // 200 and an HTML page, to be kept for a week
    Padded,      // the tile's PNG followed by zeros up to paddedBytes(), to be kept for a week
    Endless,     // chunked, never ending
    Trickle,     // chunked, a byte every 200 ms
    HugeLength,  // a Content-Length of a gigabyte, then a byte every 200 ms
    EndlessChallenge,  // 401 with a Basic challenge and a body that never ends
    Given,     // the bytes the test gave for the tile (setGivenBytes), to be kept for a week
    Status,    // the status the test gave for the tile (setGivenStatus) and a short page
    CutShort,  // 200 announcing the tile's PNG, half of it sent, then the connection closed
};

class FakeTileServer {
public:
    static constexpr int kBombSide = 5600;
    // The PNG of a tile's colour and side.
    static QByteArray tilePng(int zoom, int x, int y, int side = 256);
    // The PNG file of a picture.
    static QByteArray png(const QImage& picture);

    // The colour of a tile: each of its numbers is told apart (x and y up to 255, zoom to 19).
    static QColor tileColour(int zoom, int x, int y);

    // On a free port, or on `port` (a server back where an earlier one was).
    explicit FakeTileServer(int port = 0);
    ~FakeTileServer();
    FakeTileServer(const FakeTileServer&) = delete;
    FakeTileServer& operator=(const FakeTileServer&) = delete;

    bool isListening() const { return m_http.isListening(); }
    int port() const { return m_http.port(); }
    AnswerGate& gate() { return m_gate; }
    const FakeRequestLog& log() const { return m_log; }
    // How each tile is answered from now on (Picture for all by default).
    void answerWith(std::function<TileAnswer(int zoom, int x, int y)> choose);
    void setPaddedBytes(size_t bytes) { m_paddedBytes = bytes; }
    // What a Given answer of this tile holds.
    void setGivenBytes(int zoom, int x, int y, const QByteArray& bytes);
    // The status of a Status answer of this tile.
    void setGivenStatus(int zoom, int x, int y, int status);
    // The requests for one tile so far.
    size_t requestsFor(int zoom, int x, int y) const;
    // The body bytes the hostile answers handed to their sockets.
    long long hostileBytesSent() const { return m_hostileSent; }

private:
    FakeRequestLog m_log;
    AnswerGate m_gate;
    mutable std::mutex m_mutex;
    std::function<TileAnswer(int, int, int)> m_choose;
    std::map<std::string, std::string> m_given;  // by the tile's path
    std::map<std::string, int> m_givenStatus;    // by the tile's path
    std::atomic<size_t> m_paddedBytes = 600 * 1024;
    std::atomic<long long> m_hostileSent = 0;
    LoopbackHttpServer m_http;
};

// Keeps `bytes` in the map's disk cache of the sandbox `home` as the tile's, at its address now
// and until `expires`, as the loader keeps a tile it fetched. False when the cache took nothing.
[[nodiscard]] bool keepTileOnDisk(const QString& home, const platform::webmercator::TileKey& key,
                                  const QByteArray& bytes, const QDateTime& expires);

}  // namespace testsupport

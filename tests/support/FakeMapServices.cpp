/*
 * Runs two fake map services, each on its own loopback HTTP server: a reverse geocoder that
 * answers whatever the test last set, and a tile server. The tile server draws each tile as a
 * one-colour PNG, or answers in a hostile way the test chose for that tile. Every handler first
 * records the request in a FakeRequestLog, then passes an AnswerGate that can hold answers back,
 * then reads the test's settings under the object's mutex, so the test thread may change them
 * while requests arrive. Each constructor points an environment variable at its server once it
 * listens; each destructor releases the gate, stops the server and points the variable at port 1
 * of 127.0.0.1. keepTileOnDisk writes a tile straight into the disk cache under the loader's own
 * URL for it.
 */
#include "support/FakeMapServices.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkDiskCache>

#include <httplib.h>

#include "platform/services/MapTileLoader.h"

namespace testsupport {
namespace {

// Copies what tests check of a request and stamps its arrival with the steady clock, so gaps
// between requests can be measured; since record.params is a map, a repeated query parameter keeps
// the last value the loop meets.
FakeRequest seen(const httplib::Request& request) {
    FakeRequest record;
    record.path = request.path;
    for (const auto& [name, value] : request.params) {
        record.params[name] = value;
    }
    record.userAgent = request.get_header_value("User-Agent");
    record.arrived = std::chrono::steady_clock::now();
    return record;
}

}  // namespace

void AnswerGate::hold() {
    const std::lock_guard lock(m_mutex);
    m_holding = true;
}

// The flag is cleared under the lock, but waiters are woken only after it is dropped, so they do
// not wake just to block on the mutex.
void AnswerGate::release() {
    {
        const std::lock_guard lock(m_mutex);
        m_holding = false;
    }
    m_released.notify_all();
}

// The handler counts itself inside before waiting, so waiting() shows how many answers are held
// and mostAtOnce() the peak; e.g. three requests held together leave m_most at 3 after all have
// passed.
void AnswerGate::pass(const LoopbackHttpServer& server) {
    std::unique_lock lock(m_mutex);
    ++m_inside;
    m_most = std::max(m_most, m_inside);
    // Each wait is bounded at 50 ms, so a server that starts stopping while answers are held is
    // noticed even if release() never comes.
    while (m_holding && !server.isStopping()) {
        m_released.wait_for(lock, std::chrono::milliseconds(50));
    }
    --m_inside;
}

int AnswerGate::waiting() const {
    const std::lock_guard lock(m_mutex);
    return m_inside;
}

int AnswerGate::mostAtOnce() const {
    const std::lock_guard lock(m_mutex);
    return m_most;
}

void FakeRequestLog::record(FakeRequest request) {
    const std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(request));
}

std::vector<FakeRequest> FakeRequestLog::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

size_t FakeRequestLog::count() const {
    const std::lock_guard lock(m_mutex);
    return m_requests.size();
}

FakeGeocoder::FakeGeocoder() {
    m_http.http().Get(
        "/reverse", [this](const httplib::Request& request, httplib::Response& response) {
            m_log.record(seen(request));
            m_gate.pass(m_http);
            // The lock is taken only after the gate, so a held answer never blocks answer() or
            // answerHostile() on the test thread.
            const std::lock_guard lock(m_mutex);
            if (m_hostility) {
                // The provider set here produces the body after the handler returns, so the lock
                // is not held while hostile bytes go out.
                testsupport::answerHostile(response, *m_hostility, m_http, m_hostileSent,
                                           std::chrono::milliseconds(200), m_contentType);
                return;
            }
            response.status = m_status;
            response.set_content(m_body, m_contentType.c_str());
        });
    // The variable is set only when the server listens; otherwise the setting is left as it was
    // and isListening() reports false.
    if (m_http.start()) {
        qputenv("PELMORA_GEOCODER_URL", (m_http.baseUrl() + QStringLiteral("/reverse")).toUtf8());
    }
}

// Releasing first wakes held handlers at once instead of at their next 50 ms check, and the
// variable is then aimed at port 1 so later requests do not reach this port.
FakeGeocoder::~FakeGeocoder() {
    m_gate.release();
    m_http.stop();
    qputenv("PELMORA_GEOCODER_URL", "http://127.0.0.1:1/reverse");
}

void FakeGeocoder::answerHostile(Hostility hostility) {
    const std::lock_guard lock(m_mutex);
    m_hostility = hostility;
}

// A plain answer clears any hostility, so the next request gets this status and body.
void FakeGeocoder::answer(int status, std::string body, std::string contentType) {
    const std::lock_guard lock(m_mutex);
    m_hostility.reset();
    m_status = status;
    m_body = std::move(body);
    m_contentType = std::move(contentType);
}

// x and y keep their low 8 bits, and blue is 128 plus zoom; e.g. zoom 2, x 5, y 3 gives rgb(5, 3,
// 130), and zoom 19 still fits at 147.
QColor FakeTileServer::tileColour(int zoom, int x, int y) {
    return QColor(x & 0xff, y & 0xff, 0x80 + zoom);
}

QByteArray FakeTileServer::tilePng(int zoom, int x, int y, int side) {
    // One colour in a palette: a side of thousands still makes a small file.
    QImage tile(side, side, QImage::Format_Indexed8);
    // A one-entry colour table filled with index 0 paints every pixel that colour.
    tile.setColorTable({tileColour(zoom, x, y).rgb()});
    tile.fill(0);
    return png(tile);
}

// The PNG is written through a QBuffer into the byte array that is returned.
QByteArray FakeTileServer::png(const QImage& picture) {
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return file;
}

FakeTileServer::FakeTileServer(int port) {
    m_http.http().Get(R"(/(\d+)/(\d+)/(\d+)\.png)", [this](const httplib::Request& request,
                                                           httplib::Response& response) {
        m_log.record(seen(request));
        m_gate.pass(m_http);
        const int zoom = std::stoi(request.matches[1]);
        const int x = std::stoi(request.matches[2]);
        const int y = std::stoi(request.matches[3]);
        // Tiles outside the 2^zoom grid answer 404 before any chooser runs; e.g. at zoom 2, x and
        // y run 0 to 3, so /2/4/0.png is refused. Zoom above 19 is refused before the shift.
        if (zoom > 19 || x >= (1 << zoom) || y >= (1 << zoom)) {
            response.status = 404;
            return;
        }
        // Defaults when the test set nothing: a picture, an empty body for Given, and status 500
        // for Status.
        TileAnswer kind = TileAnswer::Picture;
        std::string given;
        int givenStatus = 500;
        {
            // The settings are copied out under the lock and used after it, so encoding a large
            // tile does not block the test thread.
            const std::lock_guard lock(m_mutex);
            if (m_choose) {
                kind = m_choose(zoom, x, y);
            }
            if (const auto it = m_given.find(request.path); it != m_given.end()) {
                given = it->second;
            }
            if (const auto it = m_givenStatus.find(request.path); it != m_givenStatus.end()) {
                givenStatus = it->second;
            }
        }
        // Every answer is marked cacheable for a week (604800 seconds), including hostile ones;
        // only Status removes the header.
        response.set_header("Cache-Control", "max-age=604800");
        switch (kind) {
            case TileAnswer::Picture:
                response.set_content(tilePng(zoom, x, y).toStdString(), "image/png");
                return;
            case TileAnswer::Bomb:
                response.set_content(tilePng(zoom, x, y, kBombSide).toStdString(), "image/png");
                return;
            case TileAnswer::NotPicture:
                response.set_content("<html>Busy, come back later</html>", "text/html");
                return;
            case TileAnswer::Padded: {
                std::string body = tilePng(zoom, x, y).toStdString();
                // Zeros are appended up to m_paddedBytes (600 KiB unless set); a PNG already
                // longer is left as it is.
                body.resize(std::max(body.size(), m_paddedBytes.load()), '\0');
                response.set_content(body, "image/png");
                return;
            }
            case TileAnswer::Endless:
                testsupport::answerHostile(response, Hostility::Endless, m_http, m_hostileSent,
                                           std::chrono::milliseconds(200), "image/png");
                return;
            case TileAnswer::Trickle:
                testsupport::answerHostile(response, Hostility::Trickle, m_http, m_hostileSent,
                                           std::chrono::milliseconds(200), "image/png");
                return;
            case TileAnswer::HugeLength:
                testsupport::answerHostile(response, Hostility::HugeLength, m_http, m_hostileSent,
                                           std::chrono::milliseconds(200), "image/png");
                return;
            case TileAnswer::EndlessChallenge:
                testsupport::answerHostile(response, Hostility::EndlessChallenge, m_http,
                                           m_hostileSent, std::chrono::milliseconds(200),
                                           "image/png");
                return;
            case TileAnswer::Given:
                response.set_content(given, "image/png");
                return;
            case TileAnswer::Status:
                // An error page carries no cache lifetime.
                response.headers.erase("Cache-Control");
                response.status = givenStatus;
                response.set_content("<html>status " + std::to_string(givenStatus) + "</html>",
                                     "text/html");
                return;
            case TileAnswer::CutShort: {
                const std::string tile = tilePng(zoom, x, y).toStdString();
                // The provider declares the full length but writes half at offset 0; at the next
                // offset it returns false, which ends the answer, so the client gets less than its
                // Content-Length.
                response.set_content_provider(
                    tile.size(), "image/png",
                    [tile](size_t offset, size_t, httplib::DataSink& sink) {
                        // Half of it, then no more: the server closes the connection.
                        return offset == 0 && sink.write(tile.data(), tile.size() / 2);
                    });
                return;
            }
        }
    });
    // Port 0 lets the server pick a free port.
    if (m_http.start(port)) {
        qputenv("PELMORA_MAP_TILE_URL",
                (m_http.baseUrl() + QStringLiteral("/{z}/{x}/{y}.png")).toUtf8());
    }
}

void FakeTileServer::answerWith(std::function<TileAnswer(int, int, int)> choose) {
    const std::lock_guard lock(m_mutex);
    m_choose = std::move(choose);
}

void FakeTileServer::setGivenBytes(int zoom, int x, int y, const QByteArray& bytes) {
    const std::lock_guard lock(m_mutex);
    // The key has the same form as request.path, e.g. zoom 3, x 5, y 2 gives /3/5/2.png, so the
    // handler finds it by path.
    m_given["/" + std::to_string(zoom) + "/" + std::to_string(x) + "/" + std::to_string(y) +
            ".png"] = bytes.toStdString();
}

void FakeTileServer::setGivenStatus(int zoom, int x, int y, int status) {
    const std::lock_guard lock(m_mutex);
    m_givenStatus["/" + std::to_string(zoom) + "/" + std::to_string(x) + "/" + std::to_string(y) +
                  ".png"] = status;
}

// Counts over a snapshot of the log, so requests that arrive meanwhile are not counted.
size_t FakeTileServer::requestsFor(int zoom, int x, int y) const {
    const std::string path =
        "/" + std::to_string(zoom) + "/" + std::to_string(x) + "/" + std::to_string(y) + ".png";
    size_t count = 0;
    for (const FakeRequest& request : m_log.requests()) {
        count += request.path == path ? 1 : 0;
    }
    return count;
}

bool keepTileOnDisk(const QString& home, const platform::webmercator::TileKey& key,
                    const QByteArray& bytes, const QDateTime& expires) {
    QNetworkDiskCache cache;
    cache.setCacheDirectory(home + QStringLiteral("/Library/Caches/MapTiles"));
    QNetworkCacheMetaData meta;
    // The URL comes from the loader, so the entry sits where the loader looks for this tile.
    meta.setUrl(platform::MapTileLoader::tileUrl(key));
    meta.setSaveToDisk(true);
    meta.setExpirationDate(expires);
    // A null device means the cache would not take the entry, and nothing is written.
    QIODevice* file = cache.prepare(meta);
    if (file == nullptr) {
        return false;
    }
    file->write(bytes);
    cache.insert(file);
    // Success is judged by reading the entry's metadata back.
    return cache.metaData(meta.url()).isValid();
}

FakeTileServer::~FakeTileServer() {
    m_gate.release();
    m_http.stop();
    qputenv("PELMORA_MAP_TILE_URL", "http://127.0.0.1:1/{z}/{x}/{y}.png");
}

}  // namespace testsupport

// The web album and the device-to-device picture against reference tools in the same run:
//   - AlbumPage, PhotoFeed, PhotoFile: the album page, the photo feed of a 1,000-photo album and a
//     photo's working file to 100 concurrent keep-alive clients (wrk, 4 threads; ours with its
//     Digest credential), against nginx serving the same bytes as files; target at least 0.5 of
//     nginx's requests per second, with no errors;
//   - Thumbnails: the icons of 500 photos asked for in turn on one keep-alive connection, as a
//     browser fetches an album page's pictures: cold (the album store just changed and the server
//     just started; the browser has read the photo feed, as the page does first) against warm (the
//     same visit again), target at most 1.5 of warm's time; warm against nginx serving the same
//     files, target at least 0.5 of nginx's rate;
//   - Picture: a 12-megapixel picture sent from one headless device to another on loopback,
//     against curl uploading the same file to the same receiving server; target at most 1.5 of
//     curl's time.
// Rounds of both sides run in random interleaved order (7 repetitions unless the command line
// sets some); ratios are taken between medians. Needs wrk, nginx and curl.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

#include "album/store/AlbumDBService.h"
#include "album/store/AlbumFolderDO.h"
#include "d2d/protocol/D2DManager.h"
#include "d2d/server/D2DServer.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "d2d/web/D2DWebAlbum.h"
#include "support/AlbumStoreSeed.h"
#include "support/BenchMain.h"
#include "support/HttpBench.h"
#include "support/SamplePhoto.h"

namespace {

// Passed to the album-store seeding as the photo count; the feed benchmark's label reports it as
// 1,000 photos.
constexpr int kPhotos = 1000;
// wrk's concurrent connections for the page, feed and photo rounds; prepare also sets the server's
// connection limit from it, 4 x 100 = 400.
constexpr int kClients = 100;
constexpr int kRoundSeconds = 3;
// Pictures sent one after another in each round; the reported time is the round's time divided by
// this, so three pictures in 1.5 s report 0.5 s.
constexpr int kPictureRuns = 3;
// An upper bound only: the thumbnail list stops at the album's photo count when the album has
// fewer photos.
constexpr int kThumbnails = 500;
// Every wait on a headless device (a write, an awaited line, its quit) gives up after this long,
// so tearing one down can block for up to twice this.
constexpr int kDeadlineMs = 60000;

// A headless device in a process of its own.
class Peer {
public:
    // The executable's path comes from the PELMORA_D2D_PEER macro; nothing waits here for the
    // start, and readiness is learnt only from its READY line.
    explicit Peer(const QString& home) {
        m_process.start(QStringLiteral(PELMORA_D2D_PEER), {QStringLiteral("--home"), home});
    }
    // Asks the device to quit over its input and kills it only when it has not ended within the
    // deadline.
    ~Peer() {
        send("quit");
        if (!m_process.waitForFinished(kDeadlineMs)) {
            m_process.kill();
            m_process.waitForFinished(kDeadlineMs);
        }
    }
    // Each command is one newline-ended line; a write that does not complete within the deadline
    // is not reported.
    void send(const QByteArray& line) {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(kDeadlineMs);
    }
    // Reads whole lines and drops every line that does not begin with the prefix, so a line wanted
    // later must not arrive before this call consumes it. Returns the first match split on spaces,
    // e.g. a three-field READY line with the port at index 1 and the ID at index 2, or an empty
    // list after the deadline, checking once a second.
    QStringList waitFor(const QString& prefix) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kDeadlineMs) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(prefix)) {
                    return line.split(QLatin1Char(' '));
                }
            }
            m_process.waitForReadyRead(1000);
        }
        return {};
    }

private:
    QProcess m_process;
};

// State shared by every benchmark: prepare fills it, the benchmarks read it and the cold thumbnail
// run refreshes the credentials; finish tears it down.
struct Bench {
    QString dir;
    std::unique_ptr<D2DManager> manager;
    std::unique_ptr<QProcess> nginx;
    int nginxPort = 0;
    // Keyed by "page", "feed" and "photo"; authorize fills the credentials under the same keys.
    std::map<QByteArray, QByteArray> targets;         // by name: the request target
    std::map<QByteArray, QByteArray> authorizations;  // by name
    std::shared_ptr<AlbumFolderDO> album;
    // The same paths exist under nginx's root, so both servers are asked for identical targets.
    QList<QByteArray> thumbnails;  // request targets
    std::unique_ptr<Peer> sender;
    std::unique_ptr<Peer> receiver;
    int receiverPort = 0;
    QString receiverID;
    QString picture;
};

Bench& bench() {
    static Bench instance;
    return instance;
}

// Creates the parent folders first, since nginx's targets sit several folders deep; a short write
// counts as a failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The sender's READY is awaited before the receiver's; each must have exactly three fields. The
// receiver's port and ID are kept for the curl upload and the pic command.
QString preparePeers() {
    Bench& b = bench();
    b.sender = std::make_unique<Peer>(b.dir + QStringLiteral("/sender"));
    b.receiver = std::make_unique<Peer>(b.dir + QStringLiteral("/receiver"));
    const QStringList a = b.sender->waitFor(QStringLiteral("READY"));
    const QStringList r = b.receiver->waitFor(QStringLiteral("READY"));
    if (a.size() != 3 || r.size() != 3) {
        return QStringLiteral("the headless devices did not start");
    }
    b.receiverPort = r.at(1).toInt();
    b.receiverID = r.at(2);
    // Each device is given the other's loopback port; both must then report PEER before the
    // picture is written.
    b.sender->send("peer 127.0.0.1 " + r.at(1).toUtf8());
    b.receiver->send("peer 127.0.0.1 " + a.at(1).toUtf8());
    if (b.sender->waitFor(QStringLiteral("PEER")).isEmpty() ||
        b.receiver->waitFor(QStringLiteral("PEER")).isEmpty()) {
        return QStringLiteral("the headless devices did not see each other");
    }
    b.picture = b.dir + QStringLiteral("/picture.jpg");
    if (!benchsupport::writeSamplePhoto(b.picture)) {
        return QStringLiteral("cannot write the 12 MP picture");
    }
    return {};
}

// Credentials for wrk's targets; the server makes new ones at each start.
void authorize() {
    // Covers whatever targets exist when called, and must run after every server start because
    // earlier credentials no longer apply.
    Bench& b = bench();
    for (const auto& [name, target] : b.targets) {
        b.authorizations[name] = benchsupport::digestFor(*b.manager->d2dServer(), target);
    }
}

// The order matters: nginx's files are taken from the running server's own answers, so the server
// starts before they are written, and the headless devices start last, only when everything before
// succeeded.
QString prepare(const QString& sandbox) {
    Bench& b = bench();
    b.dir = sandbox;
    for (const char* tool : {"wrk", "curl"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            return QStringLiteral("%1 is not installed (scripts/packages.txt)").arg(tool);
        }
    }
    if (!benchsupport::seedAlbumStore(1, kPhotos, benchsupport::SeedFiles::Renditions)) {
        return QStringLiteral("cannot seed the album store");
    }
    const auto albums = AlbumDBService::sharedAlbumDBService().getAllCategoryAlbumsWithPhotos(true);
    if (albums.isEmpty() || !albums.first()->photos() || albums.first()->photos()->isEmpty()) {
        return QStringLiteral("the seeded album has no photos");
    }
    const auto& album = albums.first();
    // The first album is saved unlocked; the result of the update is discarded, and the album is
    // kept for the cold run's later updates.
    album->setIsLock(false);
    static_cast<void>(AlbumDBService::sharedAlbumDBService().updateAlbum(*album));
    b.album = album;
    const auto& photo = album->photos()->first();
    const QByteArray aid = QByteArray::number(album->cID());
    // The album ID travels in the query; nginx ignores it and serves the same file for the same
    // path.
    b.targets["page"] = "/album/ye_mian/photo.html?aid=" + aid;
    b.targets["feed"] = "/album/ye_mian/photo_files/rss.xml?aid=" + aid;
    b.targets["photo"] =
        "/album/ye_mian/photo_files/Media/" + QByteArray::number(photo->pID()) + "/0.jpg";

    b.manager = std::make_unique<D2DManager>();
    b.manager->setLoopbackOnly(true);
    // Every one of wrk's connections comes from 127.0.0.1.
    D2DServer* server = b.manager->makeServer();
    D2DServerLimits limits = server->limits();
    // Per-address and unauthenticated per-address limits are raised to the whole 400, as all of
    // wrk's connections share 127.0.0.1.
    limits.clients.maxConnections = 4 * kClients;
    limits.clients.maxPerAddress = limits.clients.maxConnections;
    limits.clients.maxUnauthenticatedPerAddress = limits.clients.maxConnections;
    server->setLimits(limits);
    if (!b.manager->startServer()) {
        return QStringLiteral("the server did not start");
    }
    // nginx serves the same bytes as plain files (it ignores the query).
    const QString root = b.dir + QStringLiteral("/nginx-root");
    // The page and feed bodies come from the server's own responses, so nginx serves byte-for-byte
    // what ours would.
    const auto page = b.manager->webAlbum().responseForPhotoHtml(album->cID());
    const auto feed = b.manager->webAlbum().responseForPhotoRSS(album->cID());
    // The photo target's file (0.jpg) is the photo's modified image, read whole and written under
    // nginx's root at the same path.
    QFile photoFile(photo->getModifyImagePath());
    if (!page || !feed || !photoFile.open(QIODevice::ReadOnly) ||
        !writeFile(root + QStringLiteral("/album/ye_mian/photo.html"), page->data) ||
        !writeFile(root + QStringLiteral("/album/ye_mian/photo_files/rss.xml"), feed->data) ||
        !writeFile(root + QString::fromLatin1(b.targets["photo"]), photoFile.readAll()) ||
        !writeFile(root + QStringLiteral("/ok.txt"), "ok")) {
        return QStringLiteral("cannot write nginx's files");
    }
    // Each icon is the server's answer for size 2; when there is none, the file with an empty path
    // fails to open and prepare stops with an error.
    for (int i = 0; i < kThumbnails && i < album->photos()->size(); ++i) {
        const int id = album->photos()->at(i)->pID();
        const QByteArray target =
            "/album/ye_mian/photo_files/Media/" + QByteArray::number(id) + "/2.jpg";
        const auto icon = b.manager->webAlbum().responseForPhoto(id, 2);
        QFile file(icon ? icon->filePath : QString());
        if (!file.open(QIODevice::ReadOnly) ||
            !writeFile(root + QString::fromLatin1(target), file.readAll())) {
            return QStringLiteral("cannot write nginx's thumbnails");
        }
        b.thumbnails.append(target);
    }
    // Credentials after the start, as the server makes new ones at each start.
    authorize();
    b.nginxPort = benchsupport::freePort();
    if (QString error = benchsupport::startNginx(b.dir, root, b.nginxPort, b.nginx);
        !error.isEmpty()) {
        return error;
    }
    return preparePeers();
}

// The port and credential are looked up at each round, so a restart by the cold thumbnail run, in
// any interleaved order, is followed.
void serve(benchmark::State& state, const QByteArray& name, bool ours) {
    Bench& b = bench();
    benchsupport::wrkRounds(state, [&] {
        return benchsupport::wrkRequestsPerSecond(
            ours ? b.manager->d2dServer()->port() : b.nginxPort, b.targets[name], kClients,
            kRoundSeconds, b.authorizations[name]);
    });
}

void AlbumPagePelmora(benchmark::State& state) {
    serve(state, "page", true);
}
void AlbumPageNginx(benchmark::State& state) {
    serve(state, "page", false);
}
void PhotoFeedPelmora(benchmark::State& state) {
    serve(state, "feed", true);
}
void PhotoFeedNginx(benchmark::State& state) {
    serve(state, "feed", false);
}
void PhotoFilePelmora(benchmark::State& state) {
    serve(state, "photo", true);
}
void PhotoFileNginx(benchmark::State& state) {
    serve(state, "photo", false);
}
BENCHMARK(AlbumPagePelmora)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(AlbumPageNginx)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PhotoFeedPelmora)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PhotoFeedNginx)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PhotoFilePelmora)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PhotoFileNginx)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// One visit of the thumbnails; an error when an answer failed.
void thumbnailRound(benchmark::State& state, int port, const QList<QByteArray>& authorizations) {
    // A negative time from sequentialGets marks an unanswered request; the round then records no
    // time.
    const double seconds = benchsupport::sequentialGets(port, bench().thumbnails, authorizations);
    if (seconds < 0) {
        state.SkipWithError("a thumbnail was not answered");
        return;
    }
    state.SetIterationTime(seconds);
}

// Everything but the visit is untimed: touching the store, restarting, new credentials, reading
// the feed as a page would and computing per-target digests, so only the 500 icon requests are
// measured.
void ThumbnailsColdPelmora(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        state.PauseTiming();
        // A change of the album store and a new start: nothing is kept from the last visit.
        static_cast<void>(AlbumDBService::sharedAlbumDBService().updateAlbum(*b.album));
        b.manager->stopServer();
        if (!b.manager->startServer()) {
            state.SkipWithError("the server did not start again");
            return;
        }
        authorize();
        D2DServer& server = *b.manager->d2dServer();
        if (benchsupport::sequentialGets(server.port(), {b.targets["feed"]},
                                         {b.authorizations["feed"]}) < 0) {
            state.SkipWithError("the photo feed was not answered");
            return;
        }
        const QList<QByteArray> authorizations = benchsupport::digestsFor(server, b.thumbnails);
        state.ResumeTiming();
        thumbnailRound(state, server.port(), authorizations);
    }
}
// Digests are made once per run from the server as it is now, after any earlier restart, and serve
// both the untimed warming visit and the timed one.
void ThumbnailsWarmPelmora(benchmark::State& state) {
    Bench& b = bench();
    D2DServer& server = *b.manager->d2dServer();
    const QList<QByteArray> authorizations = benchsupport::digestsFor(server, b.thumbnails);
    for (auto _ : state) {
        state.PauseTiming();
        // The first visit makes it warm.
        static_cast<void>(
            benchsupport::sequentialGets(server.port(), b.thumbnails, authorizations));
        state.ResumeTiming();
        thumbnailRound(state, server.port(), authorizations);
    }
}
// The same untimed first visit, without credentials, so nginx is measured on a second visit just
// as the warm case is.
void ThumbnailsNginx(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        state.PauseTiming();
        static_cast<void>(benchsupport::sequentialGets(b.nginxPort, b.thumbnails, {}));
        state.ResumeTiming();
        thumbnailRound(state, b.nginxPort, {});
    }
}
BENCHMARK(ThumbnailsColdPelmora)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ThumbnailsWarmPelmora)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ThumbnailsNginx)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The time of one picture; kPictureRuns of them per round.
void PictureDevice(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kPictureRuns; ++i) {
            b.sender->send("pic " + b.receiverID.toUtf8() + ' ' + b.picture.toUtf8());
            if (b.sender->waitFor(QStringLiteral("UPLOADED")).isEmpty()) {
                state.SkipWithError("the picture did not arrive");
                return;
            }
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9 / kPictureRuns);
    }
}
// curl sends the same multipart field and headers a peer sends, to the receiver's port from its
// READY line, so both sides load the same receiving server.
void PictureCurl(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kPictureRuns; ++i) {
            const bool ok = benchsupport::runServing(
                QStringLiteral("curl"),
                {QStringLiteral("-sf"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                 QStringLiteral("-H"), QStringLiteral("Action: /post/image"), QStringLiteral("-H"),
                 QStringLiteral("DeviceID: bench-curl"), QStringLiteral("-H"),
                 QStringLiteral("PicID: %1").arg(i + 1), QStringLiteral("-F"),
                 QStringLiteral("D2DPicInfoDO=@%1;filename=picture.jpg").arg(b.picture),
                 QStringLiteral("http://127.0.0.1:%1/post/image").arg(b.receiverPort)});
            if (!ok) {
                state.SkipWithError("curl's upload failed");
                return;
            }
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9 / kPictureRuns);
    }
}
BENCHMARK(PictureDevice)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PictureCurl)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void finish(const benchsupport::BenchReporter& reporter) {
    using benchsupport::printRate;
    printRate(reporter, "album page, 100 clients", "AlbumPage", 0.5);
    printRate(reporter, "photo feed of 1,000 photos, 100 clients", "PhotoFeed", 0.5);
    printRate(reporter, "photo file, 100 clients", "PhotoFile", 0.5);
    // The names the reporter gives these benchmarks, registered with one iteration and manual
    // time.
    const std::string suffix = "/iterations:1/manual_time";
    const auto cold = reporter.time("ThumbnailsColdPelmora" + suffix);
    const auto warm = reporter.time("ThumbnailsWarmPelmora" + suffix);
    const auto nginx = reporter.time("ThumbnailsNginx" + suffix);
    // Both ratios guard against a zero divisor. The second compares rates through times: warm at
    // 200 ms and nginx at 80 ms give 80 / 200 = 0.40 of nginx's rate.
    if (cold && warm && nginx && *warm > 0 && *cold > 0) {
        std::printf(
            "500 thumbnails on one connection: cold at %.2f of warm's time (target <= "
            "1.50); warm at %.2f of nginx's rate (target >= 0.50)\n",
            *cold / *warm, *nginx / *warm);
    } else {
        std::printf("500 thumbnails: not available (a benchmark was skipped or filtered out)\n");
    }
    const auto device = reporter.time("PictureDevice" + suffix);
    const auto curl = reporter.time("PictureCurl" + suffix);
    if (device && curl && *curl > 0) {
        std::printf("12 MP picture between two devices: %.2f of curl's time (target <= 1.50)\n",
                    *device / *curl);
    } else {
        std::printf("12 MP picture: not available (a benchmark was skipped or filtered out)\n");
    }
    // Teardown order: nginx stops, each device gets its quit, the manager goes, and the database
    // closes last.
    Bench& b = bench();
    benchsupport::stopNginx(b.nginx);
    b.sender.reset();
    b.receiver.reset();
    b.manager.reset();
    D2DSqliteWrapper::getInstense().close();
}

}  // namespace

// Every benchmark's rounds run interleaved with seven repetitions unless the command line sets
// some.
int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv, {.prepare = prepare, .finish = finish, .interleavedRepetitions = 7});
}

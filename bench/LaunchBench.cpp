// Launch to the home screen's first drawn frame, warm, with a library of 24 albums and 5,000
// photos in the database (target under 400 ms); covers arrive afterwards and are not timed.
//
// ProcessLaunch starts the real executable (offscreen) and stops the clock when it quits after its
// first frame. InProcessFirstFrame runs the application delegate's launch in this process and
// draws one frame, which leaves out process and Qt start-up. Both use the sandbox that main()
// fills once; the first iteration warms the page cache.
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cstdio>

#include "album/AlbumDBService.h"
#include "album/AlbumFolderDO.h"
#include "album/AlbumPhotoDO.h"
#include "album/HomeController.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "shell/PelmoraAppDelegate.h"
#include "shell/SqlTransaction.h"

#ifndef PELMORA_EXECUTABLE
#error "PELMORA_EXECUTABLE must name the application binary"
#endif

namespace {

constexpr int kAlbumCount = 24;
constexpr int kPhotoCount = 5000;

QString minuteText(int minute) {
    const QDateTime start(QDate(2011, 1, 1), QTime(0, 0), QTimeZone::utc());
    return AlbumPhotoDO::dateText(start.addSecs(60LL * minute));
}

// Albums and photo rows filed with the store's own statements into the sandbox's database.
bool fillLibrary() {
    BaseMgrService seed;  // seeds and opens the sandbox's database
    AlbumDBService& db = AlbumDBService::sharedAlbumDBService();
    SqlTransaction transaction(db.connection());
    if (!transaction.isActive()) {
        return false;
    }
    for (int a = 1; a <= kAlbumCount; ++a) {
        AlbumFolderDO album;
        album.setAlbumTitle(QStringLiteral("Album %1").arg(a));
        album.setDescrption(QString());
        album.setPass(QString());
        album.setACreateDate(minuteText(a));
        album.setAModifyDate(minuteText(a));
        album.setColorType(QStringLiteral("Wood"));
        album.setSortNumber(a);
        album.setCID(db.getMaxCategoryID() + 1);
        album.setAconID(db.getMaxConditionID() + 1);
        album.setAlbumID(db.getMaxAlbumID() + 1);
        album.setAPath(QStringLiteral("A%1").arg(album.albumID(), 8, 10, QLatin1Char('0')));
        if (!db.insertAlbumCategory(album) || !db.insertAlbumCondition(album) ||
            !db.insertAlbum(album)) {
            return false;
        }
    }
    for (int p = 1; p <= kPhotoCount; ++p) {
        AlbumPhotoDO photo;
        const int album = (p - 1) % kAlbumCount + 1;  // keys of the three rows are equal
        const QString name = QStringLiteral("P%1").arg(p, 8, 10, QLatin1Char('0'));
        photo.setPID(p);
        photo.setAID(album);
        photo.setCid(album);
        photo.setPTitle(name);
        photo.setPCreateDate(minuteText(p));
        photo.setPModifyDate(minuteText(p));
        photo.setPOriginFilepath(name + QStringLiteral("/origin.jpg"));
        photo.setAttribute_01(QStringLiteral("0"));
        if (!db.insertPhoto(photo)) {
            return false;
        }
    }
    return transaction.commit();
}

void ProcessLaunch(benchmark::State& state) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PELMORA_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral(PELMORA_EXECUTABLE), {});
        if (!process.waitForFinished(10000) || process.exitCode() != 0) {
            state.SkipWithError("the application did not start and quit cleanly");
            return;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(ProcessLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void InProcessFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        platform::Window window(2.0);
        {
            PelmoraAppDelegate delegate(&window);
            delegate.applicationDidFinishLaunchingWithOptions({});
            auto* home =
                qobject_cast<HomeController*>(delegate.rootController()->topViewController());
            if (home == nullptr || home->numberOfItems() <= kAlbumCount) {
                state.SkipWithError("the home screen did not show the library");
                return;
            }
            QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&frame);
            window.render(&painter);
            benchmark::DoNotOptimize(frame.constBits());
        }
        // Drops what the launch queued (location report, cover loads) before the next one.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(InProcessFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("PELMORA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    if (!fillLibrary()) {
        std::fputs("LaunchBench: could not fill the library\n", stderr);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

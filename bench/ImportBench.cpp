// Importing picked 12-megapixel photos into an album, against libjpeg-turbo's own tools as the
// floor.
//
// ImportPickedPhoto answers the photo source sheet as the library picker does (a 4000 x 3000
// JPEG, generated here), starting the clock at the pick and stopping it when the opener has filed
// the photo into an album (the sheet's own making is not timed):
// the picture decoded as large as needed, its working rendition, preview and icon written, its
// row stored (target under 250 ms). Animations finish at once, so the board's fly-up is not
// timed. ImportBatchOfPhotos files kBatchSize photos one after another the same way, timing the
// sum of the picks.
//
// The floor is what djpeg and cjpeg take for the same picture work in the same run: djpeg
// decoding the photo at the DCT scale the import decodes at, and cjpeg encoding pictures of the
// three renditions' sizes at their quality, once per photo. The tools run from one shell per
// iteration, and a second run of the same number of tool starts that do no work is taken off, so
// the floor is the codec's work alone. The batch's target is at most 1.2 times its floor.
//
// Each import also reports max_main_block_ms: the longest the main thread went without serving
// its events (the longest gap between a 4 ms timer's ticks), which must stay under a frame (16 ms).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "album/edit/PubEntranceViewController.h"
#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumService.h"
#include "platform/services/ImagePickerMediaInfo.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "shell/image/COImage.h"
#include "shell/image/JpegDecoder.h"
#include "shell/storage/BaseMgrService.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubSettingDO.h"
#include "support/BenchMain.h"
#include "support/EventWait.h"
#include "support/ReferenceTool.h"
#include "support/SamplePhoto.h"

namespace {

QString g_sourcePath;
QString g_workDir;

constexpr int kBatchSize = 20;
// The quality the renditions of a photo without a position are written at.
constexpr int kRenditionQuality = 70;

// Files each picked photo into its album, as the album browser's import does.
class Importer : public QObject, public PubEntranceViewControllerDelegate {
public:
    std::shared_ptr<AlbumFolderDO> album;
    std::shared_ptr<COImage> last;
    int filed = 0;
    bool failed = false;

    void entranceViewControllerDidFinishPickingImage(
        platform::ViewController*, const std::shared_ptr<COImage>& image) override {
        if (AlbumService().importPhotoIntoAlbum(image, album)) {
            last = image;
            ++filed;
        } else {
            failed = true;
        }
    }
};

// The longest gap between the ticks of a 4 ms timer on the main thread while it is armed: a finer
// one would itself cost the main thread noticeable time.
class MainThreadWatch {
public:
    MainThreadWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(4);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_timer.start();
    }
    void arm() {
        m_last = m_clock.nsecsElapsed();
        m_armed = true;
    }
    void disarm() {
        tick();
        m_armed = false;
    }
    [[nodiscard]] double longestGapMs() const { return static_cast<double>(m_longest) / 1e6; }

private:
    void tick() {
        if (!m_armed) {
            return;
        }
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_armed = false;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The photo sheet and the album the benchmarks file into; a key window gives the preview size.
struct ImportSetup {
    platform::Window window{2.0};
    Importer importer;

    bool prepare() {
        platform::Animation::setInstant(true);
        window.makeKey();
        importer.album = std::make_shared<AlbumFolderDO>();
        importer.album->setAlbumTitle(QStringLiteral("Imports"));
        return AlbumService().createAlbumOfCategory(importer.album);
    }

    // Picks the photo on a fresh sheet and serves events until it is filed. The time from the
    // pick to the filing (the sheet's own making is not the import's), or nothing on failure;
    // the watch, when given, is armed for that time.
    std::optional<qint64> importOne(MainThreadWatch* watch = nullptr) {
        PubEntranceViewController sheet;
        sheet.setDelegate(&importer);
        sheet.view();
        const int before = importer.filed;
        if (watch) {
            watch->arm();
        }
        QElapsedTimer clock;
        clock.start();
        sheet.imagePickerControllerDidFinishPickingMediaWithInfo(
            sheet.imagePickerController(),
            platform::ImagePickerMediaInfo(g_sourcePath, benchsupport::kTwelveMegapixels, {}));
        const bool filed = benchsupport::waitFor(
                               [&] { return importer.filed > before || importer.failed; }, 20000) &&
                           !importer.failed;
        const qint64 took = clock.nsecsElapsed();
        if (watch) {
            watch->disarm();
        }
        return filed ? std::optional(took) : std::nullopt;
    }
};

void importPhotos(benchmark::State& state, int count) {
    ImportSetup setup;
    if (!setup.prepare()) {
        state.SkipWithError("no album to import into");
        return;
    }
    MainThreadWatch watch;
    for (auto _ : state) {
        qint64 total = 0;
        for (int i = 0; i < count; ++i) {
            const std::optional<qint64> took = setup.importOne(&watch);
            if (!took) {
                state.SkipWithError("the photo was not filed");
                return;
            }
            total += *took;
        }
        state.SetIterationTime(static_cast<double>(total) / 1e9);
    }
    state.counters["max_main_block_ms"] = watch.longestGapMs();
    state.counters["photos"] = count;
}

void ImportPickedPhoto(benchmark::State& state) {
    importPhotos(state, 1);
}
BENCHMARK(ImportPickedPhoto)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(10));

void ImportBatchOfPhotos(benchmark::State& state) {
    importPhotos(state, kBatchSize);
}
BENCHMARK(ImportBatchOfPhotos)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(2));

// The same picture work for djpeg and cjpeg: the scale the import decodes at, and pictures of the
// renditions' sizes (taken from a real import) to encode.
struct FloorWork {
    int scaleDenominator = 1;
    QStringList renditionPictures;  // PPM files of the working rendition, preview and icon
};

std::optional<FloorWork> prepareFloorWork() {
    ImportSetup setup;
    if (!setup.prepare() || !setup.importOne()) {
        return std::nullopt;
    }
    QFile source(g_sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const std::optional<JpegDecoder::Info> info = JpegDecoder::readInfo(source.readAll());
    if (!info) {
        return std::nullopt;
    }
    FloorWork work;
    // The import decodes as large as the working rendition, a pixel over the size limit.
    const int needed =
        static_cast<int>(
            PubDataObjectCache::sharedPubDataObjectCache().settingDO()->photoSizePixel()) +
        1;
    work.scaleDenominator = JpegDecoder::scaleDenominatorFor(*info, QSize(needed, needed));
    const COImage& made = *setup.importer.last;
    const QImage pictures[] = {made.modifyImage(), made.previewImage(), made.iconImage()};
    for (const QImage& picture : pictures) {
        const QString path = QDir(g_workDir).filePath(
            QStringLiteral("floor_%1x%2.ppm").arg(picture.width()).arg(picture.height()));
        if (picture.isNull() || !picture.convertToFormat(QImage::Format_RGB888).save(path, "PPM")) {
            return std::nullopt;
        }
        work.renditionPictures << path;
    }
    return work;
}

// A shell script doing, kBatchSize times, one decode and three encodes; with `idle` every tool
// only starts and ends.
QString floorScript(const FloorWork& work, int photos, bool idle) {
    QString once;
    if (idle) {
        once = QStringLiteral("djpeg -version 2>/dev/null; ");
        for (int i = 0; i < work.renditionPictures.size(); ++i) {
            once += QStringLiteral("cjpeg -version 2>/dev/null; ");
        }
    } else {
        once = QStringLiteral("djpeg -scale 1/%1 -outfile /dev/null '%2' || exit 1; ")
                   .arg(work.scaleDenominator)
                   .arg(g_sourcePath);
        for (const QString& picture : work.renditionPictures) {
            once += QStringLiteral("cjpeg -quality %1 -outfile /dev/null '%2' || exit 1; ")
                        .arg(kRenditionQuality)
                        .arg(picture);
        }
    }
    return QStringLiteral("for i in $(seq %1); do %2done").arg(photos).arg(once);
}

void jpegToolsFloor(benchmark::State& state, int photos) {
    const QString shell = QStringLiteral("/bin/sh");
    if (benchsupport::findReferenceTool(state, QStringLiteral("djpeg"), "djpeg",
                                        "libjpeg-turbo-progs")
            .isEmpty() ||
        benchsupport::findReferenceTool(state, QStringLiteral("cjpeg"), "cjpeg",
                                        "libjpeg-turbo-progs")
            .isEmpty()) {
        return;
    }
    const std::optional<FloorWork> work = prepareFloorWork();
    if (!work) {
        state.SkipWithError("no renditions to measure the floor with");
        return;
    }
    const QString script = floorScript(*work, photos, false);
    const QString idleScript = floorScript(*work, photos, true);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!benchsupport::runReferenceTool(state, shell, {QStringLiteral("-c"), script})) {
            return;
        }
        const qint64 busy = clock.nsecsElapsed();
        clock.restart();
        if (!benchsupport::runReferenceTool(state, shell, {QStringLiteral("-c"), idleScript})) {
            return;
        }
        const qint64 startUps = clock.nsecsElapsed();
        state.SetIterationTime(static_cast<double>(std::max<qint64>(busy - startUps, 0)) / 1e9);
    }
    state.counters["scale_denominator"] = work->scaleDenominator;
    state.counters["photos"] = photos;
}

void JpegToolsFloor(benchmark::State& state) {
    jpegToolsFloor(state, 1);
}
BENCHMARK(JpegToolsFloor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(10));

void JpegToolsFloorOfBatch(benchmark::State& state) {
    jpegToolsFloor(state, kBatchSize);
}
BENCHMARK(JpegToolsFloorOfBatch)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(2));

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Widgets,
         .prepare =
             [](const QString& sandboxPath) {
                 g_workDir = sandboxPath;
                 g_sourcePath = QDir(sandboxPath).filePath(QStringLiteral("picked_4000x3000.jpg"));
                 BaseMgrService seed;  // the sandbox's album store
                 return benchsupport::writeSamplePhoto(g_sourcePath)
                            ? QString()
                            : QStringLiteral("could not write the picked photo");
             },
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "ImportPickedPhoto/iterations:10/manual_time",
                 .oursLabel = "Import of a picked 12-MP photo",
                 .targetMs = 250,
                 .reference = "JpegToolsFloor/iterations:10/manual_time",
                 .referenceLabel = "djpeg + 3 cjpeg, the floor",
                 .decimals = 2,
             },
         .moreRatios = {benchsupport::BenchReporter::RatioLine{
             .ours = "ImportBatchOfPhotos/iterations:2/manual_time",
             .oursLabel = "Import of 20 photos",
             .reference = "JpegToolsFloorOfBatch/iterations:2/manual_time",
             .referenceLabel = "djpeg + 3 cjpeg per photo, the floor (target ratio 1.2 or less)",
         }},
         .interleavedRepetitions = 5});
}

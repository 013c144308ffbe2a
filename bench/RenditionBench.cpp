// Making a photo's renditions, against vipsthumbnail as the reference.
//
// Renditions: a 4000 x 3000 JPEG (generated here) is read as the origin, turned into the working
// rendition, preview and icon, and the three files are written; target under 250 ms and no
// slower than the reference. LoadWorkingRendition reads a 1201 x 901 working rendition back (with
// the preview and icon it makes). The ratio is printed at the end.
//
// VipsThumbnailReference chains vipsthumbnail the way the renditions are made: the source
// decoded once into a 1200-pixel picture, the preview made from that and the icon from the
// preview, one call per size. vipsthumbnail's start-up (a call that only loads the library) is
// counted once: it is taken off every call of the chain but the first.
//
// The batch pair measures the steady pace: RenditionsOfBatch makes the renditions of kBatchSize
// photos, and VipsThumbnailBatchReference runs the same chain with the whole batch's list in each
// call (one call per size), its start-up again counted once; the second ratio compares the two.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "shell/image/COImage.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "support/BenchMain.h"
#include "support/ReferenceTool.h"
#include "support/SamplePhoto.h"

namespace {

QString g_sourcePath;  // the generated 4000 x 3000 JPEG
QString g_workDir;

constexpr int kBatchSize = 20;
QStringList g_batchPaths;  // kBatchSize copies of the source, each its own file

std::shared_ptr<AlbumPhotoDO> recordInLibrary(qint32 pID) {
    auto photo = std::make_shared<AlbumPhotoDO>();
    photo->setPID(pID);
    photo->setPCreateDate(QStringLiteral("2011-05-03 10:22:11 +0000"));
    photo->setPlatitude(QStringLiteral("48.85"));
    photo->setPlongitude(QStringLiteral("2.35"));
    QDir().mkpath(photo->getPhotoFolder());
    return photo;
}

void Renditions(benchmark::State& state) {
    const auto photo = recordInLibrary(1);
    for (auto _ : state) {
        const auto image = COImage::create();
        image->setPhoto(photo);
        if (!image->setOriginImageWithFile(g_sourcePath) || !image->resizeAndSaveOriginImage()) {
            state.SkipWithError("the renditions could not be made");
            return;
        }
        benchmark::DoNotOptimize(image->iconImage().constBits());
    }
}
BENCHMARK(Renditions)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadWorkingRendition(benchmark::State& state) {
    const auto photo = recordInLibrary(2);
    {
        const auto made = COImage::create();
        made->setPhoto(photo);
        if (!made->setOriginImageWithFile(g_sourcePath) || !made->resizeAndSaveOriginImage() ||
            made->modifyImage().size() != QSize(1201, 901)) {
            state.SkipWithError("no 1201 x 901 working rendition");
            return;
        }
    }
    for (auto _ : state) {
        const auto image = COImage::create();
        image->setPhoto(photo);
        benchmark::DoNotOptimize(image->loadModifyImage().constBits());
    }
}
BENCHMARK(LoadWorkingRendition)->Unit(benchmark::kMillisecond)->UseRealTime();

// The chain's sizes: the working rendition's box, then the preview's and the icon's actual sizes.
struct ChainSizes {
    QString working = QStringLiteral("1200");
    QString preview;
    QString icon;
};

ChainSizes chainSizes() {
    const auto image = COImage::create();
    image->setPhoto(recordInLibrary(3));
    if (!image->setOriginImageWithFile(g_sourcePath) || !image->resizeAndSaveOriginImage()) {
        return {};
    }
    const auto box = [](const QImage& picture) {
        return QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
    };
    return {.preview = box(image->previewImage()), .icon = box(image->iconImage())};
}

// One vipsthumbnail call: each input to `size`, written as <output folder>/<name>_<tag>.jpg at the
// renditions' quality. Returns its time in nanoseconds, or -1 when it failed.
qint64 timedVipsThumbnail(const QString& program, const QStringList& inputs, const QString& size,
                          const QString& tag) {
    QStringList arguments = inputs;
    arguments << QStringLiteral("-s") << size << QStringLiteral("-o")
              << QStringLiteral("%1/chain/%s_%2.jpg[Q=70]").arg(g_workDir, tag);
    QElapsedTimer clock;
    clock.start();
    return benchsupport::runReferenceTool(program, arguments) ? clock.nsecsElapsed() : -1;
}

// The paths the call before wrote for `inputs`.
QStringList chainedOutputs(const QStringList& inputs, const QString& tag) {
    QStringList outputs;
    for (const QString& input : inputs) {
        outputs << QStringLiteral("%1/chain/%2_%3.jpg")
                       .arg(g_workDir, QFileInfo(input).completeBaseName(), tag);
    }
    return outputs;
}

// vipsthumbnail's start-up alone: the median of a few calls that only load the library (the
// fastest would take too little off, as no real call starts that fast every time).
qint64 vipsStartUp(const QString& program) {
    std::vector<qint64> starts;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!benchsupport::runReferenceTool(program, {QStringLiteral("--vips-version")})) {
            return -1;
        }
        starts.push_back(clock.nsecsElapsed());
    }
    std::nth_element(starts.begin(), starts.begin() + 3, starts.end());
    return starts[3];
}

// Working rendition from the sources, preview from that, icon from the preview; manual time with
// the start-up counted once.
void vipsThumbnailChain(benchmark::State& state, const QStringList& sources) {
    const QString program = benchsupport::findReferenceTool(state, QStringLiteral("vipsthumbnail"),
                                                            "vipsthumbnail", "libvips-tools");
    if (program.isEmpty()) {
        return;
    }
    const ChainSizes sizes = chainSizes();
    const qint64 startUp = vipsStartUp(program);
    if (sizes.preview.isEmpty() || startUp < 0 ||
        !QDir().mkpath(QDir(g_workDir).filePath(QStringLiteral("chain")))) {
        state.SkipWithError("vipsthumbnail cannot run");
        return;
    }
    const QStringList working = chainedOutputs(sources, QStringLiteral("working"));
    const QStringList preview = chainedOutputs(working, QStringLiteral("preview"));
    for (auto _ : state) {
        const qint64 calls[] = {
            timedVipsThumbnail(program, sources, sizes.working, QStringLiteral("working")),
            timedVipsThumbnail(program, working, sizes.preview, QStringLiteral("preview")),
            timedVipsThumbnail(program, preview, sizes.icon, QStringLiteral("icon"))};
        if (std::any_of(std::begin(calls), std::end(calls), [](qint64 t) { return t < 0; })) {
            state.SkipWithError("vipsthumbnail failed");
            return;
        }
        const qint64 total = calls[0] + calls[1] + calls[2] - 2 * startUp;
        state.SetIterationTime(static_cast<double>(std::max<qint64>(total, 0)) / 1e9);
    }
    state.counters["start_up_ms"] = static_cast<double>(startUp) / 1e6;
}

void VipsThumbnailReference(benchmark::State& state) {
    vipsThumbnailChain(state, {g_sourcePath});
}
BENCHMARK(VipsThumbnailReference)->Unit(benchmark::kMillisecond)->UseManualTime();

void RenditionsOfBatch(benchmark::State& state) {
    std::vector<std::shared_ptr<AlbumPhotoDO>> photos;
    for (int i = 0; i < kBatchSize; ++i) {
        photos.push_back(recordInLibrary(100 + i));
    }
    for (auto _ : state) {
        for (int i = 0; i < kBatchSize; ++i) {
            const auto image = COImage::create();
            image->setPhoto(photos[static_cast<std::size_t>(i)]);
            if (!image->setOriginImageWithFile(g_batchPaths.at(i)) ||
                !image->resizeAndSaveOriginImage()) {
                state.SkipWithError("the renditions could not be made");
                return;
            }
            benchmark::DoNotOptimize(image->iconImage().constBits());
        }
    }
    state.counters["photos"] = kBatchSize;
}
BENCHMARK(RenditionsOfBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

void VipsThumbnailBatchReference(benchmark::State& state) {
    vipsThumbnailChain(state, g_batchPaths);
    state.counters["photos"] = kBatchSize;
}
BENCHMARK(VipsThumbnailBatchReference)->Unit(benchmark::kMillisecond)->UseManualTime();

// The batch's copies of the source photo and the folder vipsthumbnail writes into.
bool prepareBatch() {
    for (int i = 0; i < kBatchSize; ++i) {
        const QString path = QDir(g_workDir).filePath(
            QStringLiteral("batch_%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        if (!QFile::copy(g_sourcePath, path)) {
            return false;
        }
        g_batchPaths << path;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Gui,
         .prepare =
             [](const QString& sandboxPath) {
                 g_workDir = sandboxPath;
                 g_sourcePath = QDir(sandboxPath).filePath(QStringLiteral("source_4000x3000.jpg"));
                 if (!benchsupport::writeSamplePhoto(g_sourcePath)) {
                     return QStringLiteral("could not write the source photo");
                 }
                 return prepareBatch() ? QString()
                                       : QStringLiteral("could not copy the batch's photos");
             },
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "Renditions/real_time",
                 .oursLabel = "Renditions",
                 .reference = "VipsThumbnailReference/manual_time",
                 .referenceLabel = "vipsthumbnail chained (working, preview, icon), start-up once",
                 .decimals = 2,
             },
         .moreRatios = {benchsupport::BenchReporter::RatioLine{
             .ours = "RenditionsOfBatch/real_time",
             .oursLabel = "Renditions of 20 photos",
             .reference = "VipsThumbnailBatchReference/manual_time",
             .referenceLabel =
                 "vipsthumbnail chained over the 20, one call per size, start-up once",
             .decimals = 2,
         }}});
}

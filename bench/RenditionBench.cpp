// Making a photo's renditions, against vipsthumbnail as the reference.
//
// Renditions: a 4000 x 3000 JPEG (generated here) is read as the origin, turned into the working
// rendition, preview and icon, and the three files are written; target under 250 ms and no
// slower than the reference. LoadWorkingRendition reads a 1201 x 901 working rendition back (with
// the preview and icon it makes). VipsThumbnailReference runs vipsthumbnail twice on the same
// file, for a 1200-pixel and a 100-pixel thumbnail. The ratio is printed at the end.
//
// That reference pays vipsthumbnail's start-up twice per photo. The batch pair measures the
// steady pace instead: RenditionsOfBatch makes the renditions of kBatchSize photos, and
// VipsThumbnailBatchReference gives vipsthumbnail the same photos in one call per size (1200 and
// 100 pixels), so its start-up is shared by the whole batch; the second ratio compares the two.
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "album/store/AlbumPhotoDO.h"
#include "shell/image/COImage.h"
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

bool runVipsThumbnail(const QString& program, int size) {
    const QString out = QStringLiteral("%1/vips_%2.jpg[Q=70]").arg(g_workDir).arg(size);
    return benchsupport::runReferenceTool(
        program,
        {g_sourcePath, QStringLiteral("-s"), QString::number(size), QStringLiteral("-o"), out});
}

void VipsThumbnailReference(benchmark::State& state) {
    const QString program = benchsupport::findReferenceTool(state, QStringLiteral("vipsthumbnail"),
                                                            "vipsthumbnail", "libvips-tools");
    if (program.isEmpty()) {
        return;
    }
    for (auto _ : state) {
        if (!runVipsThumbnail(program, 1200) || !runVipsThumbnail(program, 100)) {
            state.SkipWithError("vipsthumbnail failed");
            return;
        }
    }
}
BENCHMARK(VipsThumbnailReference)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// One call for every photo of the batch at one size; the outputs go to the batch folder.
bool runVipsThumbnailBatch(const QString& program, int size) {
    QStringList arguments = g_batchPaths;
    arguments << QStringLiteral("-s") << QString::number(size) << QStringLiteral("-o")
              << QStringLiteral("%1/batch_out/%s_%2.jpg[Q=70]").arg(g_workDir).arg(size);
    return benchsupport::runReferenceTool(program, arguments);
}

void VipsThumbnailBatchReference(benchmark::State& state) {
    const QString program = benchsupport::findReferenceTool(state, QStringLiteral("vipsthumbnail"),
                                                            "vipsthumbnail", "libvips-tools");
    if (program.isEmpty()) {
        return;
    }
    for (auto _ : state) {
        if (!runVipsThumbnailBatch(program, 1200) || !runVipsThumbnailBatch(program, 100)) {
            state.SkipWithError("vipsthumbnail failed");
            return;
        }
    }
    state.counters["photos"] = kBatchSize;
}
BENCHMARK(VipsThumbnailBatchReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// The batch's copies of the source photo and the folder vipsthumbnail writes into.
bool prepareBatch() {
    if (!QDir().mkpath(QDir(g_workDir).filePath(QStringLiteral("batch_out")))) {
        return false;
    }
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
                 .reference = "VipsThumbnailReference/real_time",
                 .referenceLabel = "vipsthumbnail 1200 + 100",
             },
         .moreRatios = {benchsupport::BenchReporter::RatioLine{
             .ours = "RenditionsOfBatch/real_time",
             .oursLabel = "Renditions of 20 photos",
             .reference = "VipsThumbnailBatchReference/real_time",
             .referenceLabel = "vipsthumbnail 1200 + 100 over the 20 in one call each",
             .decimals = 2,
         }}});
}

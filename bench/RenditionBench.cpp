// Making a photo's renditions, against vipsthumbnail as the reference.
//
// Renditions: a 4000 x 3000 JPEG (generated here) is read as the origin, turned into the working
// rendition, preview and icon, and the three files are written; target under 250 ms and no
// slower than the reference. LoadWorkingRendition reads a 1201 x 901 working rendition back (with
// the preview and icon it makes). VipsThumbnailReference runs vipsthumbnail twice on the same
// file, for a 1200-pixel and a 100-pixel thumbnail. The ratio is printed at the end.
#include <QDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "album/store/AlbumPhotoDO.h"
#include "shell/image/COImage.h"
#include "support/BenchMain.h"
#include "support/ReferenceTool.h"
#include "support/SamplePhoto.h"

namespace {

QString g_sourcePath;  // the generated 4000 x 3000 JPEG
QString g_workDir;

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

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Gui,
         .prepare =
             [](const QString& sandboxPath) {
                 g_workDir = sandboxPath;
                 g_sourcePath = QDir(sandboxPath).filePath(QStringLiteral("source_4000x3000.jpg"));
                 return benchsupport::writeSamplePhoto(g_sourcePath)
                            ? QString()
                            : QStringLiteral("could not write the source photo");
             },
         .ratio = benchsupport::BenchReporter::RatioLine{
             .ours = "Renditions/real_time",
             .oursLabel = "Renditions",
             .reference = "VipsThumbnailReference/real_time",
             .referenceLabel = "vipsthumbnail 1200 + 100",
         }});
}

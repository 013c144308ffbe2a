// Importing one picked 12-megapixel photo into an album, against vipsthumbnail as the reference.
//
// ImportPickedPhoto answers the photo source sheet as the library picker does (a 4000 x 3000
// JPEG, generated here) and stops the clock when the opener has filed the photo into an album:
// the picture decoded as large as needed, its working rendition, preview and icon written, its
// row stored (target under 250 ms). Animations finish at once, so the board's fly-up is not
// timed. VipsThumbnailReference runs vipsthumbnail twice on the same file, for a 1200-pixel and
// a 100-pixel thumbnail, which is about the same picture work.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

#include "album/edit/PubEntranceViewController.h"
#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumService.h"
#include "platform/services/ImagePickerMediaInfo.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "shell/image/COImage.h"
#include "shell/storage/BaseMgrService.h"
#include "support/BenchMain.h"
#include "support/EventWait.h"
#include "support/ReferenceTool.h"
#include "support/SamplePhoto.h"

namespace {

QString g_sourcePath;
QString g_workDir;

// Files each picked photo into its album, as the album browser's import does.
class Importer : public QObject, public PubEntranceViewControllerDelegate {
public:
    std::shared_ptr<AlbumFolderDO> album;
    int filed = 0;
    bool failed = false;

    void entranceViewControllerDidFinishPickingImage(
        platform::ViewController*, const std::shared_ptr<COImage>& image) override {
        if (AlbumService().importPhotoIntoAlbum(image, album)) {
            ++filed;
        } else {
            failed = true;
        }
    }
};

void ImportPickedPhoto(benchmark::State& state) {
    platform::Animation::setInstant(true);
    platform::Window window(2.0);
    window.makeKey();
    Importer importer;
    importer.album = std::make_shared<AlbumFolderDO>();
    importer.album->setAlbumTitle(QStringLiteral("Imports"));
    if (!AlbumService().createAlbumOfCategory(importer.album)) {
        state.SkipWithError("no album to import into");
        return;
    }
    for (auto _ : state) {
        PubEntranceViewController sheet;
        sheet.setDelegate(&importer);
        sheet.view();
        const int before = importer.filed;
        QElapsedTimer clock;
        clock.start();
        sheet.imagePickerControllerDidFinishPickingMediaWithInfo(
            sheet.imagePickerController(),
            platform::ImagePickerMediaInfo(g_sourcePath, benchsupport::kTwelveMegapixels, {}));
        if (!benchsupport::waitFor([&] { return importer.filed > before || importer.failed; },
                                   20000) ||
            importer.failed) {
            state.SkipWithError("the photo was not filed");
            return;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(ImportPickedPhoto)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
         .ratio = benchsupport::BenchReporter::RatioLine{
             .ours = "ImportPickedPhoto/iterations:10/manual_time",
             .oursLabel = "Import of a picked 12-MP photo",
             .targetMs = 250,
             .reference = "VipsThumbnailReference/real_time",
             .referenceLabel = "vipsthumbnail 1200 + 100",
         }});
}

// Opening the photo library picker on a folder of 2,000 photos of 4000 x 3000 pixels, against
// vipsthumbnail making one thumbnail as the reference.
//
// The library is made once and kept in the user's cache folder (pelmora-bench/library-2000): one
// real 12-megapixel JPEG, hard-linked 2,000 times, so it costs the disk one file. FirstFrame
// presents the picker with the decoder the application gives it and draws the window once
// (target under 150 ms); the thumbnails are not waited for. VisibleThumbnails goes on until every
// thumbnail on screen has arrived, for information. VipsThumbnailReference runs vipsthumbnail on
// one of the photos for a 150-pixel thumbnail, the size of one grid slot at scale 2.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include "album/edit/AlbumEditSupport.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/PhotoLibraryGridCell.h"
#include "platform/services/PhotoLibraryGridController.h"
#include "platform/services/PhotoThumbnailLoader.h"
#include "platform/ui/Animation.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "support/BenchMain.h"
#include "support/EventWait.h"
#include "support/ReferenceTool.h"
#include "support/SamplePhoto.h"

namespace {

constexpr int kPhotoCount = 2000;
QString g_library;
QString g_workDir;

QString photoName(int index) {
    return QStringLiteral("IMG_%1.jpg").arg(index, 4, 10, QLatin1Char('0'));
}

// The library in the cache folder, made when it is missing or incomplete.
QString prepareLibrary() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/pelmora-bench/library-2000");
    const QString source = folder + QStringLiteral("/../source_4000x3000.jpg");
    if (!QFileInfo::exists(source) && !benchsupport::writeSamplePhoto(source)) {
        return QStringLiteral("could not write the source photo");
    }
    QDir().mkpath(folder);
    for (int i = 0; i < kPhotoCount; ++i) {
        const QString path = QDir(folder).filePath(photoName(i));
        if (QFileInfo::exists(path)) {
            continue;
        }
        // A hard link costs no space; a copy only where links are not possible.
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(path).constData()) !=
                0 &&
            !QFile::copy(source, path)) {
            return QStringLiteral("could not fill %1").arg(folder);
        }
    }
    g_library = folder;
    qputenv("PELMORA_PHOTO_LIBRARY", folder.toUtf8());
    return {};
}

// A window showing a plain screen, over which the picker is presented.
struct Stage {
    platform::Window window{2.0};
    platform::ViewController* root = new platform::ViewController;
    Stage() {
        window.makeKey();
        window.setRootViewController(root);
    }
    ~Stage() {
        window.setRootViewController(nullptr);
        delete root;
    }
    void draw() {
        QImage frame(window.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&frame);
        window.render(&painter);
        benchmark::DoNotOptimize(frame.constBits());
    }
};

platform::ImagePickerController* presentPicker(Stage& stage) {
    auto* picker = new platform::ImagePickerController;
    picker->setDecoder(&albumedit::decodeLibraryPicture);
    stage.root->presentModalViewControllerAnimated(picker, false);
    return picker;
}

bool allVisibleShown(platform::ImagePickerController* picker) {
    platform::TableView* table = picker->gridController()->tableView();
    for (platform::TableViewCell* cell : table->visibleCells()) {
        auto* row = qobject_cast<platform::PhotoLibraryGridCell*>(cell);
        for (int slot = 0; row && slot < platform::PhotoLibraryGridCell::kSlots; ++slot) {
            if (row->stateAt(slot) != platform::PhotoLibraryGridCell::SlotState::Shown) {
                return false;
            }
        }
    }
    return true;
}

void FirstFrame(benchmark::State& state) {
    platform::Animation::setInstant(true);
    for (auto _ : state) {
        Stage stage;
        QElapsedTimer clock;
        clock.start();
        platform::ImagePickerController* picker = presentPicker(stage);
        stage.draw();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (picker->gridController()->picturePaths().size() != kPhotoCount) {
            state.SkipWithError("the picker did not list the library");
            return;
        }
        picker->thumbnailLoader()->cancelAll();
        picker->thumbnailLoader()->waitForJobs();
    }
}
BENCHMARK(FirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(20));

void VisibleThumbnails(benchmark::State& state) {
    platform::Animation::setInstant(true);
    for (auto _ : state) {
        Stage stage;
        QElapsedTimer clock;
        clock.start();
        platform::ImagePickerController* picker = presentPicker(stage);
        stage.draw();
        if (!benchsupport::waitFor([picker] { return allVisibleShown(picker); }, 20000)) {
            state.SkipWithError("the thumbnails did not arrive");
            return;
        }
        stage.draw();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(VisibleThumbnails)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(5));

void VipsThumbnailReference(benchmark::State& state) {
    const QString program = benchsupport::findReferenceTool(state, QStringLiteral("vipsthumbnail"),
                                                            "vipsthumbnail", "libvips-tools");
    if (program.isEmpty()) {
        return;
    }
    const QString source = QDir(g_library).filePath(photoName(0));
    const QString out = g_workDir + QStringLiteral("/vips_150.jpg[Q=70]");
    for (auto _ : state) {
        if (!benchsupport::runReferenceTool(
                state, program,
                {source, QStringLiteral("-s"), QStringLiteral("150"), QStringLiteral("-o"), out})) {
            return;
        }
    }
}
BENCHMARK(VipsThumbnailReference)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string kVipsThumbnailStart = benchsupport::registerIdleStart(
    "VipsThumbnailStart", QStringLiteral("vipsthumbnail"), "vipsthumbnail", "libvips-tools",
    {QStringLiteral("--vips-version")});

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(argc, argv,
                                       {.application = benchsupport::BenchApplication::Widgets,
                                        .prepare =
                                            [](const QString& sandboxPath) {
                                                g_workDir = sandboxPath;
                                                return prepareLibrary();
                                            },
                                        .ratio = benchsupport::BenchReporter::RatioLine{
                                            .ours = "FirstFrame/iterations:20/manual_time",
                                            .oursLabel = "Picker first frame (2,000 photos)",
                                            .targetMs = 150,
                                            .reference = "VipsThumbnailReference/real_time",
                                            .referenceLabel = "vipsthumbnail of one photo",
                                            .referenceStart = kVipsThumbnailStart,
                                        }});
}

// Browsing an album of 2,000 photos: opening it, one scroll step of its grid and one page turn of
// the photo viewer, each up to the window's next drawn frame (scale 2).
//
// AlbumBrowserOpen: the browser is pushed with the album, reads its 2,000 photo rows, builds the
// grid (icons and cell pictures of the rows on screen only) and the window draws. Target under
// 100 ms; the reference ReadAlbumRowsReference reads the same rows into photos and does nothing
// else. GridScrollStep: the grid moves down by one row (121 points) and the window draws; rows
// that come into view load their icons and read their cells' pictures. Target under 16 ms; the
// reference WindowFrameReference draws the unchanged window. ViewerPageTurn: the viewer moves to
// the next photo, whose 1201 x 901 working rendition is read and fitted into a page, and the
// window draws. Target under 30 ms; the reference DecodeWorkingRenditionReference decodes that
// rendition with Qt's JPEG reader.
#include <QDir>
#include <QImageReader>

#include <benchmark/benchmark.h>

#include <memory>

#include "album/browser/AlbumImageBrowserController.h"
#include "album/browser/AlbumImageBrowserDelegate.h"
#include "album/browser/AlbumImagePreviewController.h"
#include "album/browser/AlbumView.h"
#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumImageDataSource.h"
#include "album/store/AlbumService.h"
#include "platform/core/Application.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PgvScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "shell/image/COImage.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/BaseMgrService.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubFactoryDO.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "support/BenchMain.h"
#include "support/SamplePhoto.h"

namespace {

// Every check in this file compares against this count: fileAlbum imports one photo and clones it
// 1,999 times to reach it.
constexpr int kPhotoCount = 2000;
// GridScrollStep advances the table's content offset by this many points per iteration, one grid
// row.
constexpr qreal kGridRowHeight = 121;

// Hands the browser the album that fileAlbum built; each browser and viewer in this file reads its
// photos through the one instance g_album.
class BrowsedAlbum : public QObject, public AlbumImageBrowserDelegate {
public:
    std::shared_ptr<AlbumFolderDO> albumForBrowse() const override { return album; }
    std::shared_ptr<AlbumFolderDO> album;
};

// Shared by prepare and every benchmark; album stays null until fileAlbum reaches its creation,
// which DecodeWorkingRenditionReference checks for.
BrowsedAlbum g_album;

// One photo filed from a twelve-megapixel JPEG, then cloned: 2,000 photos with their own files.
QString fileAlbum(const QString& sandboxPath) {
    // Each failure below returns a message, and a default-constructed QString means success;
    // main's prepare hands this result back unchanged.
    const QString source = QDir(sandboxPath).filePath(QStringLiteral("source_4000x3000.jpg"));
    if (!benchsupport::writeSamplePhoto(source)) {
        return QStringLiteral("could not write the source photo");
    }
    AlbumService service;
    g_album.album = std::make_shared<AlbumFolderDO>();
    g_album.album->setAlbumTitle(QStringLiteral("Holidays"));
    if (!service.createAlbumOfCategory(g_album.album)) {
        return QStringLiteral("could not create the album");
    }
    // Set only after the album has been created, so it applies to the stored album.
    g_album.album->setViewType(0);
    // Only the first photo goes through a full import from the JPEG; the other photos are clones
    // of its record, each with its own files.
    const auto first = COImage::create();
    if (!first->setOriginImageWithFile(source) ||
        !service.importPhotoIntoAlbum(first, g_album.album)) {
        return QStringLiteral("could not file the first photo");
    }
    // Starts at 1 because the imported photo is the first; the message counts from 1, so a failure
    // at i = 1 reports photo 2.
    for (int i = 1; i < kPhotoCount; ++i) {
        if (!service.clonePhoto(first->photo())) {
            return QStringLiteral("could not file photo %1").arg(i + 1);
        }
    }
    return {};
}

// A window at scale 2 showing the browser over a navigation controller.
struct BrowserScreen {
    // grab() draws a first frame here, so the benchmarks time later frames rather than the
    // window's first one.
    BrowserScreen() : window(2.0) {
        window.makeKey();
        browser = new AlbumImageBrowserController;
        browser->setDelegate(&g_album);
        navigation = new platform::NavigationController(browser);
        navigation->setNavigationBarHidden(true);
        window.setRootViewController(navigation);
        window.grab();
    }
    // The window drops its root before navigation is deleted, and objects queued for deferred
    // deletion are freed now rather than leaking into the next benchmark.
    ~BrowserScreen() {
        window.setRootViewController(nullptr);
        delete navigation;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    platform::Window window;
    AlbumImageBrowserController* browser = nullptr;
    platform::NavigationController* navigation = nullptr;
};

// Only the push, the event processing, the check and the drawn frame are timed; popping back and
// freeing the browser run with timing paused.
void AlbumBrowserOpen(benchmark::State& state) {
    platform::Window window(2.0);
    window.makeKey();
    // An empty root, so each pop returns the window to the same state before the next push.
    auto* root = new platform::ViewController;
    auto* navigation = new platform::NavigationController(root);
    navigation->setNavigationBarHidden(true);
    window.setRootViewController(navigation);
    window.grab();
    for (auto _ : state) {
        auto* browser = new AlbumImageBrowserController;
        browser->setDelegate(&g_album);
        navigation->pushViewControllerAnimated(browser, false);
        // Lets events queued by the push run before the check reads the browser's photos and grid.
        QCoreApplication::processEvents();
        // Stops at the first iteration where the browser lacks its 2,000 photos or its grid view.
        if (browser->photoArray()->size() != kPhotoCount || !browser->photoContainerView()) {
            state.SkipWithError("the album did not open with its photos");
            break;
        }
        // The frame's cache key is kept from being optimised away so the draw counts.
        benchmark::DoNotOptimize(window.grab().cacheKey());

        state.PauseTiming();
        navigation->popToRootViewControllerAnimated(false);
        // Without this flush the popped browsers would pile up across iterations and skew later
        // timings.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    window.setRootViewController(nullptr);
    delete navigation;
}
BENCHMARK(AlbumBrowserOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows with sort type 0, with no grid and no drawing.
void ReadAlbumRowsReference(benchmark::State& state) {
    for (auto _ : state) {
        const auto photos =
            AlbumImageDataSource().getImageArrayOfAlbumWithSortType(g_album.album.get(), 0);
        if (photos.size() != kPhotoCount) {
            state.SkipWithError("the album's rows were not read");
            break;
        }
        benchmark::DoNotOptimize(photos.constData());
    }
}
BENCHMARK(ReadAlbumRowsReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void GridScrollStep(benchmark::State& state) {
    BrowserScreen screen;
    QCoreApplication::processEvents();
    platform::TableView* table = screen.browser->photoContainerView()->tableView();
    // The largest content offset that still fills the table's height.
    const qreal bottom = table->contentSize().height() - table->bounds().height();
    qreal y = 0;
    for (auto _ : state) {
        // Wraps to the top once the next step would pass bottom: with y at 10,000 and bottom at
        // 10,050, 10,121 exceeds it, so y becomes 0 and scrolling starts again.
        y = y + kGridRowHeight > bottom ? 0 : y + kGridRowHeight;
        table->setContentOffset(QPointF(0, y));
        benchmark::DoNotOptimize(screen.window.grab().cacheKey());
    }
}
BENCHMARK(GridScrollStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void WindowFrameReference(benchmark::State& state) {
    BrowserScreen screen;
    QCoreApplication::processEvents();
    for (auto _ : state) {
        // Marks the browser's view dirty so grab() redraws it though nothing has changed.
        screen.browser->view()->setNeedsDisplay();
        benchmark::DoNotOptimize(screen.window.grab().cacheKey());
    }
}
BENCHMARK(WindowFrameReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void ViewerPageTurn(benchmark::State& state) {
    BrowserScreen screen;
    QCoreApplication::processEvents();
    // The browser serves as the viewer's data source, so the viewer pages through the same photos.
    auto* viewer = new AlbumImagePreviewController;
    viewer->setDataSource(screen.browser);
    screen.navigation->pushViewControllerAnimated(viewer, false);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        // The last photo has index 1,999, and 1,999 + 1 reaches the count; the viewer returns to
        // page 0 with timing paused so every timed turn has a next photo.
        if (viewer->centerPhoto() + 1 >= kPhotoCount) {
            state.PauseTiming();
            viewer->ttSceneScrollView()->setCenterPageIndex(0);
            state.ResumeTiming();
        }
        // Turns to the next photo, whose rendition is read and fitted before the frame is drawn.
        viewer->rightButtonAction();
        benchmark::DoNotOptimize(screen.window.grab().cacheKey());
    }
}
BENCHMARK(ViewerPageTurn)->Unit(benchmark::kMillisecond)->UseRealTime();

void DecodeWorkingRenditionReference(benchmark::State& state) {
    // The first photo's working rendition, sorted as the browser sorts; with no album the path is
    // left empty, so the reader fails and the benchmark is skipped.
    const QString path = g_album.album
                             ? AlbumImageDataSource()
                                   .getImageArrayOfAlbumWithSortType(g_album.album.get(), 0)
                                   .first()
                                   ->getModifyImageFilePath()
                             : QString();
    for (auto _ : state) {
        // A new reader each iteration, so every pass opens and decodes the file afresh.
        QImageReader reader(path);
        const QImage decoded = reader.read();
        if (decoded.isNull()) {
            state.SkipWithError("no working rendition file");
            return;
        }
        benchmark::DoNotOptimize(decoded.constBits());
    }
}
BENCHMARK(DecodeWorkingRenditionReference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Widgets,
         .prepare =
             [](const QString& sandboxPath) {
                 // Pushes and page turns then finish without waiting on animation frames.
                 platform::Animation::setInstant(true);
                 platform::Application::sharedApplication().setStatusBarHidden(true);
                 // Constructed and never used again; only its construction matters here.
                 BaseMgrService seed;
                 PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
                 // The cache gets fresh setting, factory and runtime-status objects before the
                 // album is filed.
                 cache.setSettingDO(std::make_shared<PubSettingDO>());
                 cache.setFactoryDO(std::make_shared<PubFactoryDO>());
                 cache.setRuntimeStatusDO(std::make_shared<RuntimeStatusDO>());
                 // The album is built once per process, before any benchmark runs.
                 return fileAlbum(sandboxPath);
             },
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "AlbumBrowserOpen/real_time",
                 .oursLabel = "Album of 2,000 photos opened and drawn",
                 .targetMs = 100,
                 .reference = "ReadAlbumRowsReference/real_time",
                 .referenceLabel = "reading its rows into photos",
             },
         .moreRatios = {
             {.ours = "GridScrollStep/real_time",
              .oursLabel = "Grid scrolled one row and drawn",
              .targetMs = 16,
              .reference = "WindowFrameReference/real_time",
              .referenceLabel = "drawing the unchanged window"},
             {.ours = "ViewerPageTurn/real_time",
              .oursLabel = "Viewer page turn drawn",
              .targetMs = 30,
              .reference = "DecodeWorkingRenditionReference/real_time",
              .referenceLabel = "Qt JPEG decode of the 1201 x 901 rendition"},
         }});
}

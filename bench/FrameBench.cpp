// The frame tool's hot paths on a 1200 x 1600 working rendition with its screen-size preview:
//
// - PreviewTap/<kind>: a tap on a frame of the strip, up to the framed preview in the photo view
//   (the frame's pictures loaded from the package and drawn on the preview), for the package's
//   first normal frame (0) and third album frame (2). Target 100 ms.
// - Apply/<kind>: Apply's drawing of the same frame at 1200 x 1600, album tiling included, and
//   the framed picture becoming the working rendition (with its preview and icon). The undo
//   step's files are not written here. Target 500 ms.
// - CanvasReference: one QPainter pass copying the working rendition into a canvas as large as
//   the album-framed picture, the least any frame drawing does.
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

#include "factory/overlay/TrkTableCellButton.h"
#include "factory/scene/FacFrameViewController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/image/COImage.h"
#include "shell/storage/BaseMgrService.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubFactoryDO.h"
#include "shell/storage/PubSettingDO.h"
#include "support/BenchMain.h"
#include "support/BenchReporter.h"
#include "support/SamplePhoto.h"

namespace {

const QSize kWorkingSize(1200, 1600);
QImage g_working;

std::shared_ptr<COImage> makePhoto() {
    auto photo = COImage::create();
    photo->setModifyImage(g_working);
    return photo;
}

// The frame tool on the photo, its view loaded in a window, showing the kind's list.
struct OpenTool {
    explicit OpenTool(int kind) : photo(makePhoto()), window(1.0) {
        tool = new FacFrameViewController;
        tool->setPhoto(photo);
        navigation = new platform::NavigationController(tool);
        window.setRootViewController(navigation);
        if (kind == 2) {
            tool->chooseFrameCategory(tool->albumButton());
        }
    }
    ~OpenTool() {
        window.setRootViewController(nullptr);
        delete navigation;
    }
    std::shared_ptr<COImage> photo;
    platform::Window window;
    platform::NavigationController* navigation = nullptr;
    FacFrameViewController* tool = nullptr;
};

// The kind's package frame tapped in the benchmarks: normal frame 1, album frame 3.
int frameRow(int kind) {
    return kind == 2 ? 2 : 0;
}

void PreviewTap(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    OpenTool open(kind);
    // Two buttons of the strip's frame, tapped in turn so every tap chooses anew.
    TrkTableCellButton first(QRectF(0, 0, 82, 70));
    first.setRow(frameRow(kind));
    TrkTableCellButton other(QRectF(0, 0, 82, 70));
    other.setRow(1);
    bool useFirst = true;
    for (auto _ : state) {
        open.tool->setFrame(useFirst ? &first : &other);
        useFirst = !useFirst;
        benchmark::DoNotOptimize(open.tool->currentImageView()->image().constBits());
    }
    if (open.tool->currentImageView()->image().size() == open.photo->previewImage().size() &&
        kind == 2) {
        state.SkipWithError("the album frame was not drawn");
    }
}
BENCHMARK(PreviewTap)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void Apply(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    OpenTool open(kind);
    TrkTableCellButton button(QRectF(0, 0, 82, 70));
    button.setRow(frameRow(kind));
    open.tool->setFrame(&button);
    for (auto _ : state) {
        open.tool->saveCurrentImage();
        state.PauseTiming();
        if (open.photo->modifyImage().size() == kWorkingSize && kind == 2) {
            state.SkipWithError("the album frame was not drawn");
            break;
        }
        open.photo->setModifyImage(g_working);
        open.photo->setImageHaveChanged(true);
        state.ResumeTiming();
    }
}
BENCHMARK(Apply)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void CanvasReference(benchmark::State& state) {
    // The third album frame's corners are 56 pixels.
    const QSize canvasSize = kWorkingSize + QSize(112, 112);
    for (auto _ : state) {
        QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        p.drawImage(QPointF(56, 56), g_working);
        p.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(CanvasReference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Widgets,
         .prepare =
             [](const QString&) {
                 platform::Animation::setInstant(true);
                 BaseMgrService seed;
                 PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
                 cache.setSettingDO(std::make_shared<PubSettingDO>());
                 cache.setFactoryDO(std::make_shared<PubFactoryDO>());
                 g_working = benchsupport::makeSamplePhoto(kWorkingSize);
                 return g_working.size() == kWorkingSize ? QString()
                                                         : QStringLiteral("no sample photo");
             },
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "Apply/2/real_time",
                 .oursLabel = "Album frame Apply at 1200 x 1600",
                 .targetMs = 500,
                 .reference = "CanvasReference/real_time",
                 .referenceLabel = "one canvas copy of the photo",
             },
         .moreRatios = {benchsupport::BenchReporter::RatioLine{
             .ours = "PreviewTap/2/real_time",
             .oursLabel = "Album frame preview on a tap",
             .targetMs = 100,
             .reference = "CanvasReference/real_time",
             .referenceLabel = "one canvas copy of the photo",
         }}});
}

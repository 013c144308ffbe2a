// The word tool's hot paths:
//
// - WordHandleMove: one finger move through the text layer stretching the active line's corner
//   among ten lines of text on a 306 x 408 photo view (its picture a 2448 x 3264 working
//   rendition): the stretch, the font refit of the line and the opacity panel's placement
//   (target 4 ms), against LineRefit: the refit alone;
// - WordPanelBuild: the word screen's build with its three panels, a font button for every
//   installed family (target 500 ms), against FontButtonsOnly: those font buttons alone.
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

#include "factory/overlay/FacWordElementMngView.h"
#include "factory/overlay/FacWordViewController.h"
#include "factory/overlay/OverlayFontList.h"
#include "factory/overlay/ZoomRotateEditView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "support/BenchMain.h"
#include "support/BenchReporter.h"
#include "support/SamplePhoto.h"

namespace {

const QSize kWorkingSize(2448, 3264);
const QSizeF kViewSize(306, 408);
constexpr int kLines = 10;
const QString kText = QStringLiteral("double-tap to edit this line");

QImage g_working;
std::unique_ptr<platform::Window> g_window;

// Ten lines spread over the photo; the last one added is active.
std::unique_ptr<FacWordElementMngView> makeLayer() {
    auto layer = std::make_unique<FacWordElementMngView>(QRectF(QPointF(0, 0), kViewSize));
    auto* photo = new platform::ImageView(g_working);
    photo->setFrame(QRectF(QPointF(0, 0), kViewSize));
    layer->setTapSubview(photo);
    layer->addSubview(photo);
    layer->reloadData();
    for (int i = 0; i < kLines; ++i) {
        auto* label = new platform::Label(QRectF(0, 0, 120, 120));
        label->setNumberOfLines(0);
        label->setText(kText);
        layer->addNewElement(label);
        layer->setFacTextFont(OverlayFontList::firstFamily());
        if (i + 1 < kLines) {
            ZoomRotateEditView* added = layer->activeElement();
            added->touchBegan(added->center());
            added->touchMoved(added->center() + QPointF(-90 + 90 * (i % 3), -120 + 120 * (i / 3)));
            added->touchEnded(added->center());
        }
    }
    return layer;
}

TapTouchList touchAt(const QPointF& point) {
    return {TapTouch{0, point, point, 1}};
}

void WordHandleMove(benchmark::State& state) {
    auto layer = makeLayer();
    ZoomRotateEditView* line = layer->activeElement();
    // The bottom-right knob of the line's wrapper, in the layer.
    const QPointF knob =
        line->convertPointToView(line->bounds().bottomRight() - QPointF(36, 36), layer.get());
    const TapTouchList down = touchAt(knob);
    layer->oneFingerTouchBeganWithEvent(down, {down});
    qreal step = 1;
    QPointF finger = knob;
    for (auto _ : state) {
        finger += QPointF(step, step);
        const TapTouchList moved = touchAt(finger);
        layer->oneFingerMoveWithEvent(moved, {moved});
        step = -step;
    }
    const TapTouchList up = touchAt(finger);
    layer->oneFingerTouchEndedWithEvent(up, {up});
}
BENCHMARK(WordHandleMove)->Unit(benchmark::kMillisecond)->UseRealTime();

void LineRefit(benchmark::State& state) {
    qreal side = 120;
    for (auto _ : state) {
        side = side == 120 ? 122 : 120;
        const QFont font = ZoomRotateEditView::findFitFontToSize(
            kText, OverlayFontList::firstFamily(), QSizeF(side, side));
        benchmark::DoNotOptimize(font.pointSizeF());
    }
}
BENCHMARK(LineRefit)->Unit(benchmark::kMillisecond)->UseRealTime();

void WordPanelBuild(benchmark::State& state) {
    for (auto _ : state) {
        auto screen = std::make_unique<FacWordViewController>();
        benchmark::DoNotOptimize(screen->view());
    }
    state.counters["families"] = double(OverlayFontList::families().size());
}
BENCHMARK(WordPanelBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void FontButtonsOnly(benchmark::State& state) {
    // The font panel's part alone: a titled button per family in its own face, in a strip.
    for (auto _ : state) {
        platform::ScrollView strip(QRectF(0, 0, 320, 50));
        const QStringList& families = OverlayFontList::families();
        for (int i = 0; i < families.size(); ++i) {
            auto* button = new platform::Button(QRectF(8 + 52 * i, 4, 49, 40));
            button->setTitleForState(QStringLiteral("A"), platform::ControlState::Normal);
            button->titleLabel()->setFont(platform::Font::fontWithNameSize(families[i], 17));
            strip.addSubview(button);
        }
        benchmark::DoNotOptimize(strip.subviews().size());
    }
}
BENCHMARK(FontButtonsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    using Line = benchsupport::BenchReporter::RatioLine;
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Widgets,
         .prepare =
             [](const QString&) {
                 g_working = benchsupport::makeSamplePhoto(kWorkingSize)
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
                 // The loading overlay shows over a key window, as on the phone.
                 g_window = std::make_unique<platform::Window>();
                 g_window->makeKey();
                 return g_working.isNull() ? QStringLiteral("no sample photo") : QString();
             },
         .ratio =
             Line{
                 .ours = "WordHandleMove/real_time",
                 .oursLabel = "Stretch step of a line among 10 lines of text",
                 .targetMs = 4,
                 .reference = "LineRefit/real_time",
                 .referenceLabel = "the font refit alone",
                 .decimals = 3,
             },
         .moreRatios =
             {
                 Line{
                     .ours = "WordPanelBuild/real_time",
                     .oursLabel = "Word screen with a font button per installed family",
                     .targetMs = 500,
                     .reference = "FontButtonsOnly/real_time",
                     .referenceLabel = "the font buttons alone",
                 },
             },
         .finish = [](const benchsupport::BenchReporter&) { g_window.reset(); },
         .interleavedRepetitions = 5});
}

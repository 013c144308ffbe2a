// The overlay layer's hot paths with ten overlays (nine pictures and a text label) on a
// 306 x 408 photo view whose picture is a 2448 x 3264 working rendition:
//
// - HandleMove: one stretch step of the label's corner handle, its font refitted to its box, as
//   every finger move does (target 4 ms), against LabelRefit: the refit alone;
// - Flatten: Apply's flattening of photo and overlays at 2448 x 3264, against PainterReference:
//   a copy of the picture with the same ten overlays, pre-rendered, drawn on it at the same
//   places (target ratio 1.5).
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

#include "factory/overlay/ImageElementMngView.h"
#include "factory/overlay/ZoomRotateEditView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/BenchMain.h"
#include "support/BenchReporter.h"
#include "support/SamplePhoto.h"

namespace {

const QSize kWorkingSize(2448, 3264);
const QSizeF kViewSize(306, 408);
constexpr int kPictures = 9;

QImage g_working;
QImage g_sticker;

// The layer with nine pictures spread over the photo and a label added last (active).
std::unique_ptr<ImageElementMngView> makeLayer() {
    auto layer = std::make_unique<ImageElementMngView>(QRectF(QPointF(0, 0), kViewSize));
    auto* photo = new platform::ImageView(g_working);
    photo->setFrame(QRectF(QPointF(0, 0), kViewSize));
    layer->setTapSubview(photo);
    layer->addSubview(photo);
    layer->reloadData();
    for (int i = 0; i < kPictures; ++i) {
        auto* picture = new platform::ImageView(g_sticker);
        picture->setFrame(QRectF(0, 0, 120, 120));
        layer->addNewElement(picture);
        ZoomRotateEditView* added = layer->activeElement();
        added->touchBegan(added->center());
        added->touchMoved(added->center() + QPointF(-90 + 90 * (i % 3), -120 + 120 * (i / 3)));
        added->touchEnded(added->center());
    }
    auto* label = new platform::Label(QRectF(0, 0, 150, 150));
    label->setBackgroundColor({});
    label->setNumberOfLines(0);
    label->setText(QStringLiteral("double-tap to edit this line"));
    layer->addNewElement(label);
    return layer;
}

void HandleMove(benchmark::State& state) {
    auto layer = makeLayer();
    ZoomRotateEditView* label = layer->activeElement();
    // The bottom-right knob of the label's wrapper, in the photo view.
    const QPointF knob = label->frame().bottomRight() - QPointF(36, 36);
    label->touchBegan(knob);
    qreal step = 1;
    QPointF finger = knob;
    for (auto _ : state) {
        finger += QPointF(step, step);
        label->touchMoved(finger);
        step = -step;
    }
    label->touchEnded(finger);
}
BENCHMARK(HandleMove)->Unit(benchmark::kMillisecond)->UseRealTime();

void LabelRefit(benchmark::State& state) {
    const QString text = QStringLiteral("double-tap to edit this line");
    qreal side = 150;
    for (auto _ : state) {
        side = side == 150 ? 152 : 150;
        const QFont font = ZoomRotateEditView::findFitFontToSize(
            text, QStringLiteral("DejaVu Sans"), QSizeF(side, side));
        benchmark::DoNotOptimize(font.pointSizeF());
    }
}
BENCHMARK(LabelRefit)->Unit(benchmark::kMillisecond)->UseRealTime();

void Flatten(benchmark::State& state) {
    auto layer = makeLayer();
    for (auto _ : state) {
        const QImage flat = layer->getCurrentLayerImage(kWorkingSize);
        benchmark::DoNotOptimize(flat.constBits());
    }
}
BENCHMARK(Flatten)->Unit(benchmark::kMillisecond)->UseRealTime();

void PainterReference(benchmark::State& state) {
    // Each overlay drawn beforehand at its size in the output, with where it goes.
    auto layer = makeLayer();
    layer->clearSelected();
    const qreal scale = kWorkingSize.width() / kViewSize.width();
    std::vector<std::pair<QImage, QPointF>> layers;
    for (int i = layer->elementStartIndex(); i < layer->elementStartIndex() + 10; ++i) {
        ZoomRotateEditView* element = layer->elementAt(i);
        const QRectF frame = element->frame();
        layers.emplace_back(element->renderImage(scale), frame.topLeft() * scale);
    }
    for (auto _ : state) {
        QImage flat = g_working.copy();
        QPainter painter(&flat);
        for (const auto& [picture, at] : layers) {
            painter.drawImage(at, picture);
        }
        painter.end();
        benchmark::DoNotOptimize(flat.constBits());
    }
}
BENCHMARK(PainterReference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    using Line = benchsupport::BenchReporter::RatioLine;
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Gui,
         .prepare =
             [](const QString&) {
                 g_working = benchsupport::makeSamplePhoto(kWorkingSize)
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
                 g_sticker = QImage(240, 240, QImage::Format_ARGB32_Premultiplied);
                 g_sticker.fill(QColor(200, 40, 60, 180));
                 return g_working.isNull() ? QStringLiteral("no sample photo") : QString();
             },
         .ratio =
             Line{
                 .ours = "HandleMove/real_time",
                 .oursLabel = "Stretch step of a label among 10 overlays",
                 .targetMs = 4,
                 .reference = "LabelRefit/real_time",
                 .referenceLabel = "the font refit alone",
                 .decimals = 3,
             },
         .moreRatios =
             {
                 Line{
                     .ours = "Flatten/real_time",
                     .oursLabel = "Flatten of 10 overlays at 2448 x 3264",
                     .reference = "PainterReference/real_time",
                     .referenceLabel = "a copy of the photo and 10 pre-rendered layers drawn",
                 },
             },
         .interleavedRepetitions = 5});
}

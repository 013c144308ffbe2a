// The crop and brush tools' hot paths on the working rendition's size (1201 x 901): one stroke
// segment of a drag (both paint bitmaps, then the small one shown) for the doodle brush and the
// colour splash, and one cut of the crop frame, unturned and turned. The references are the
// plain painter doing the least comparable work in the same process: one round-capped line into
// one full-size bitmap, and copying the same region out of the picture (turned: the region drawn
// turned into a bitmap of the cut's size).
//
// Targets: a stroke segment at most 4 ms (a 60 fps drag), a cut at most 15 ms.
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

#include "factory/tools/DrawingViewDataSource.h"
#include "factory/tools/FacCutImageViewFrame.h"
#include "factory/tools/FacDoodleView.h"
#include "factory/tools/FacSplashView.h"
#include "platform/ui/ImageView.h"
#include "support/BenchMain.h"
#include "support/BenchReporter.h"
#include "support/SamplePhoto.h"

namespace {

const QSize kWorkingSize(1201, 901);
// The photo view of a tool screen: the working rendition fitted into 280 x 340 points.
const QRectF kShownFrame(20, 145, 280, 210);

QImage g_photo;

struct Source : DrawingViewDataSource {
    QColor colour;
    float width;
    int blend;
    Source(QColor c, float w, int b) : colour(c), width(w), blend(b) {}
    QColor drawingColorForView(FacDrawBaseView*) override { return colour; }
    float pencilWidthForView(FacDrawBaseView*) override { return width; }
    int blendModelForView(FacDrawBaseView*) override { return blend; }
};

template <class Canvas>
std::unique_ptr<Canvas> canvasOn(Source& source) {
    auto canvas = std::make_unique<Canvas>(QRectF(0, 0, 320, 460));
    auto* picture = new platform::ImageView(kShownFrame);
    picture->setImage(g_photo);
    canvas->setDrawDataSource(&source);
    canvas->setSrcImage(g_photo);
    canvas->setDrawImage(g_photo);
    canvas->setTapSubview(picture);
    canvas->addSubview(picture);
    canvas->reloadData();
    canvas->switchOperationType(FacDrawBaseView::kPaint);
    return canvas;
}

// A drag across the photo, 6 points per event (a brisk finger at 60 events a second).
template <class Canvas>
void strokeSegments(benchmark::State& state, Source source) {
    auto canvas = canvasOn<Canvas>(source);
    const auto touch = [](const QPointF& p) { return TapTouchList{TapTouch{1, p, p, 1}}; };
    QPointF point(kShownFrame.left() + 10, kShownFrame.top() + 20);
    canvas->oneFingerTouchBeganWithEvent(touch(point), {});
    for (auto _ : state) {
        point += QPointF(6, 2);
        if (!kShownFrame.contains(point)) {
            point = QPointF(kShownFrame.left() + 10, kShownFrame.top() + 20);
            canvas->gesture().setLastPoint(point);
        }
        canvas->oneFingerMoveWithEvent(touch(point), {});
        benchmark::DoNotOptimize(canvas->smallImage().constBits());
    }
}

void BrushStrokeSegment(benchmark::State& state) {
    strokeSegments<FacDoodleView>(state, Source(Qt::red, 15, 21));
}
BENCHMARK(BrushStrokeSegment)->Unit(benchmark::kMillisecond)->UseRealTime();

void SplashStrokeSegment(benchmark::State& state) {
    strokeSegments<FacSplashView>(state, Source(Qt::white, 30, 15));
}
BENCHMARK(SplashStrokeSegment)->Unit(benchmark::kMillisecond)->UseRealTime();

void PainterLineReference(benchmark::State& state) {
    QImage bitmap = g_photo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The brush's 15 points and 6-point step at the shown scale, in pixels.
    const qreal scale = kWorkingSize.width() / kShownFrame.width();
    QPointF point(40, 80);
    for (auto _ : state) {
        const QPointF next = point + QPointF(6, 2) * scale;
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(Qt::white, 15 * scale, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(point, next);
        painter.end();
        point = next.x() < kWorkingSize.width() - 40 ? next : QPointF(40, 80);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(PainterLineReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// Half the shown picture about its centre: a 600 x 450 pixel cut.
FacCutImageViewFrame frameOverHalf(float degrees) {
    FacCutImageViewFrame frame(QSizeF(320, 460));
    frame.setBackGroundRect(kShownFrame);
    frame.setBackGroundImageSize(QSizeF(kWorkingSize));
    frame.initClipPointsBsize(frame.fromScreen(kShownFrame.center()), kShownFrame.size() / 2);
    frame.clipRotate(degrees);
    return frame;
}

void Cut(benchmark::State& state, float degrees) {
    const FacCutImageViewFrame frame = frameOverHalf(degrees);
    for (auto _ : state) {
        const QImage cut = frame.ClipImage(g_photo);
        benchmark::DoNotOptimize(cut.constBits());
    }
}
void CutUnturned(benchmark::State& state) {
    Cut(state, 0);
}
BENCHMARK(CutUnturned)->Unit(benchmark::kMillisecond)->UseRealTime();
void CutTurned(benchmark::State& state) {
    Cut(state, 30);
}
BENCHMARK(CutTurned)->Unit(benchmark::kMillisecond)->UseRealTime();

void CopyRegionReference(benchmark::State& state) {
    const QRect region(300, 225, 600, 450);
    for (auto _ : state) {
        const QImage copy = g_photo.copy(region);
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(CopyRegionReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void TurnedRegionReference(benchmark::State& state) {
    for (auto _ : state) {
        QImage bitmap(600, 450, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::transparent);
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.translate(300, 225);
        painter.rotate(30);
        painter.drawImage(QPointF(-600, -450), g_photo);
        painter.end();
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(TurnedRegionReference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    using Line = benchsupport::BenchReporter::RatioLine;
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Gui,
         .prepare =
             [](const QString&) {
                 g_photo = benchsupport::makeSamplePhoto(kWorkingSize)
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
                 return g_photo.isNull() ? QStringLiteral("no sample photo") : QString();
             },
         .ratio =
             Line{
                 .ours = "BrushStrokeSegment/real_time",
                 .oursLabel = "Brush stroke segment",
                 .targetMs = 4,
                 .reference = "PainterLineReference/real_time",
                 .referenceLabel = "one painter line",
                 .decimals = 2,
             },
         .moreRatios = {
             Line{
                 .ours = "SplashStrokeSegment/real_time",
                 .oursLabel = "Splash stroke segment",
                 .targetMs = 4,
                 .reference = "PainterLineReference/real_time",
                 .referenceLabel = "one painter line",
                 .decimals = 2,
             },
             Line{
                 .ours = "CutUnturned/real_time",
                 .oursLabel = "Cut",
                 .targetMs = 15,
                 .reference = "CopyRegionReference/real_time",
                 .referenceLabel = "copying the region",
                 .decimals = 2,
             },
             Line{
                 .ours = "CutTurned/real_time",
                 .oursLabel = "Cut, turned 30 degrees",
                 .targetMs = 15,
                 .reference = "TurnedRegionReference/real_time",
                 .referenceLabel = "drawing the region turned",
                 .decimals = 2,
             },
         }});
}

// The beauty tools' hot paths at a 1200 x 1600 working rendition and a 640 x 960 preview:
//
// - PushStep: one finger step of the face-lift canvas at push radius 50 (ring radius 25), the
//   preview shown afresh after it, as every move does (target 8 ms);
// - WarpStep: the push kernel alone on the same disc, against RemapReference: OpenCV's remap of
//   the disc's square with the same displacement, its map built per step as the push's is
//   (target ratio 1.5);
// - FaceLiftReplay: Apply's replay of a 500-record stroke on the working rendition;
// - BulgeOnLift: one eye-zoom lift on the working rendition shown as the tool shows it (the
//   photo fitted, then doubled), the bulge shown afresh;
// - AcneMedian: the acne tool's 9 x 9 median of the working rendition, picture in and picture
//   out, against MedianReference: OpenCV's medianBlur of the same picture's RGB pixels
//   (target ratio 1.2).
#include <QImage>

#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>

#include "factory/beauty/AcneFilter.h"
#include "factory/beauty/FacFaceLiftView.h"
#include "factory/beauty/FacZoomEyeView.h"
#include "factory/beauty/WarpKernels.h"
#include "factory/effects/OpenCvBridge.h"
#include "platform/ui/ImageView.h"
#include "support/BenchMain.h"
#include "support/BenchReporter.h"
#include "support/SamplePhoto.h"

namespace {

const QSize kWorkingSize(1200, 1600);
const QSize kPreviewSize(640, 960);
constexpr int kPushRadius = 50;
constexpr int kReplayRecords = 500;

QImage g_working;
QImage g_preview;

TapTouchList touchAt(const QPointF& point) {
    return {TapTouch{1, point, point, 1}};
}

// A canvas over `picture` shown in `frame`.
template <class Canvas>
std::unique_ptr<Canvas> canvasOn(const QImage& picture, const QRectF& frame) {
    auto canvas = std::make_unique<Canvas>(QRectF(0, 0, 320, 460));
    auto* photo = new platform::ImageView(frame);
    photo->setImage(picture);
    canvas->setTapSubview(photo);
    canvas->addSubview(photo);
    canvas->reloadData();
    return canvas;
}

// The finger's place at move `step`: back and forth 3 points a move along a short stretch, so
// the push commits every few moves as a finger's does.
QPointF fingerAt(int step) {
    const int phase = step % 40;
    const qreal x = 300 + 3.0 * (phase < 20 ? phase : 40 - phase);
    return {x, 480.0 + (step / 40) % 10};
}

void PushStep(benchmark::State& state) {
    // The preview at one point a pixel, so the push radius is 50 preview pixels.
    auto canvas = canvasOn<FacFaceLiftView>(g_preview, QRectF(QPointF(0, 0), kPreviewSize));
    canvas->gesture().touchesBegan(touchAt(fingerAt(0)));
    int step = 1;
    for (auto _ : state) {
        canvas->gesture().touchesMoved(touchAt(fingerAt(step++)));
    }
    canvas->gesture().touchesEnded(touchAt(fingerAt(step)), 0);
    benchmark::DoNotOptimize(canvas->shownImage().constBits());
}
BENCHMARK(PushStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// The disc of a push step: about (300, 480) with the finger 3 pixels on from an anchor 12 back.
const WarpPoint kLast(300, 480);
const WarpPoint kCurrent(303, 480);
const WarpPoint kAnchor(291, 480);

void WarpStep(benchmark::State& state) {
    const QImage committed = g_preview;
    QImage work = g_preview.copy();
    for (auto _ : state) {
        PixelRows rows = wrapArgbPixels(work);
        benchmark::DoNotOptimize(WarpKernels::pushStep(wrapArgbPixels(committed), rows, kLast,
                                                       kCurrent, kAnchor, kPushRadius));
    }
}
BENCHMARK(WarpStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void RemapReference(benchmark::State& state) {
    const cv::Mat source(g_preview.height(), g_preview.width(), CV_8UC4,
                         const_cast<uchar*>(g_preview.constBits()),
                         static_cast<std::size_t>(g_preview.bytesPerLine()));
    cv::Mat target = source.clone();
    const int side = 2 * kPushRadius;
    const cv::Rect square(int(kLast.x) - kPushRadius, int(kLast.y) - kPushRadius, side, side);
    cv::Mat mapX(side, side, CV_32FC1);
    cv::Mat mapY(side, side, CV_32FC1);
    const float r = float(kPushRadius);
    for (auto _ : state) {
        for (int i = 0; i < side; ++i) {
            auto* rowX = mapX.ptr<float>(i);
            auto* rowY = mapY.ptr<float>(i);
            for (int j = 0; j < side; ++j) {
                const float px = float(square.x + j);
                const float py = float(square.y + i);
                const float dx = px - kCurrent.x;
                const float dy = py - kCurrent.y;
                const int oi = i - kPushRadius;
                const int oj = j - kPushRadius;
                // Outside the disc each pixel samples itself.
                const float k = oi * oi + oj * oj < kPushRadius * kPushRadius
                                    ? (r - std::sqrt(dx * dx + dy * dy)) / r
                                    : 0.0f;
                rowX[j] = px + (kAnchor.x - kCurrent.x) * k;
                rowY[j] = py + (kAnchor.y - kCurrent.y) * k;
            }
        }
        cv::Mat disc = target(square);
        cv::remap(source, disc, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(target.data);
    }
}
BENCHMARK(RemapReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void FaceLiftReplay(benchmark::State& state) {
    auto canvas = canvasOn<FacFaceLiftView>(g_preview, QRectF(QPointF(0, 0), kPreviewSize));
    // Strokes of 24 moves each until the record holds 500 steps and separators.
    int step = 0;
    while (canvas->pointsArray().size() < kReplayRecords) {
        canvas->gesture().touchesBegan(touchAt(fingerAt(step)));
        for (int i = 0; i < 24 && canvas->pointsArray().size() < kReplayRecords - 1; ++i) {
            canvas->gesture().touchesMoved(touchAt(fingerAt(++step)));
        }
        canvas->gesture().touchesEnded(touchAt(fingerAt(step)), 0);
        step += 40;
    }
    for (auto _ : state) {
        const QImage replayed = canvas->dealWithBigImage(g_working);
        benchmark::DoNotOptimize(replayed.constBits());
    }
    state.counters["records"] = double(canvas->pointsArray().size());
}
BENCHMARK(FaceLiftReplay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BulgeOnLift(benchmark::State& state) {
    // Fitted into 280 x 340 points about (160, 250), then doubled by the opening zoom.
    const QRectF frame(160 - 255, 250 - 340, 510, 680);
    auto canvas = canvasOn<FacZoomEyeView>(g_working, frame);
    const QPointF lift(160, 250);
    for (auto _ : state) {
        canvas->gesture().touchesBegan(touchAt(lift));
        canvas->gesture().touchesEnded(touchAt(lift), 0);
    }
    benchmark::DoNotOptimize(canvas->shownImage().constBits());
}
BENCHMARK(BulgeOnLift)->Unit(benchmark::kMillisecond)->UseRealTime();

void AcneMedian(benchmark::State& state) {
    for (auto _ : state) {
        const QImage smoothed = getMedianBlurImage(g_working);
        benchmark::DoNotOptimize(smoothed.constBits());
    }
}
BENCHMARK(AcneMedian)->Unit(benchmark::kMillisecond)->UseRealTime();

void MedianReference(benchmark::State& state) {
    const ThreeChannelImage rgb = CreateIplImageFromUIImage(g_working);
    const ConstPixelRows rows = rgb.pixels();
    const cv::Mat source(rows.height, rows.width, CV_8UC3, const_cast<uchar*>(rows.bits),
                         static_cast<std::size_t>(rows.stride));
    cv::Mat target;
    for (auto _ : state) {
        cv::medianBlur(source, target, 9);
        benchmark::DoNotOptimize(target.data);
    }
}
BENCHMARK(MedianReference)->Unit(benchmark::kMillisecond)->UseRealTime();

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
                 g_preview = g_working.scaled(kPreviewSize, Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation);
                 return g_working.isNull() || g_preview.isNull() ? QStringLiteral("no sample photo")
                                                                 : QString();
             },
         .ratio =
             Line{
                 .ours = "PushStep/real_time",
                 .oursLabel = "Push step with the preview shown",
                 .targetMs = 8,
                 .reference = "WarpStep/real_time",
                 .referenceLabel = "the push kernel alone",
                 .decimals = 3,
             },
         .moreRatios =
             {
                 Line{
                     .ours = "WarpStep/real_time",
                     .oursLabel = "Push kernel on the disc",
                     .reference = "RemapReference/real_time",
                     .referenceLabel = "OpenCV remap of the disc",
                     .decimals = 3,
                 },
                 Line{
                     .ours = "AcneMedian/real_time",
                     .oursLabel = "Acne median 1200 x 1600",
                     .reference = "MedianReference/real_time",
                     .referenceLabel = "OpenCV medianBlur 1200 x 1600",
                 },
             },
         .interleavedRepetitions = 5});
}

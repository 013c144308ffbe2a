// The distort renderer on OpenGL ES 1.1 (llvmpipe where there is no GPU), against the same kind
// of bulge done on the processor with OpenCV's remap in the same process.
//
// PreviewFrame draws one live frame of a 1024 x 768 texture into a 1024 x 768 view and reads it
// back, as every touch move does (target 16 ms). PrepareFullSize uploads a whole working
// rendition as a texture, as entering distort mode does. Apply renders the warp over it at its
// own size and reads it back as a new picture: 1201 x 901 (target 40 ms) and a twelve-megapixel
// 4000 x 3000. RemapReference builds a bulge's sampling map for every pixel and
// remaps the picture with nearest sampling, at the preview's and the 1201 x 901 size.
#include <QImage>

#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>

#include "factory/tools/DistortEAGLView.h"
#include "factory/tools/DistortView.h"
#include "support/BenchMain.h"
#include "support/SamplePhoto.h"

namespace {

constexpr QSize kPreviewSize(1024, 768);
constexpr float kRadius = 200;
constexpr float kPower = 0.7f;

// A GL view of the preview's size showing the photo's texture, warped about its middle.
std::unique_ptr<DistortEAGLView> previewView(benchmark::State& state, const QImage& photo) {
    auto view = std::make_unique<DistortEAGLView>(QRectF(QPointF(0, 0), kPreviewSize));
    if (!view->isReady() || !view->loadImageTexture(DistortView::texturePicture(photo))) {
        state.SkipWithError("no OpenGL ES context or texture (see the log)");
        return nullptr;
    }
    view->distortRenderer()->setPower(kPower);
    view->refreshWithOperationRadius(QPointF(512, 384), kRadius);
    return view;
}

void PreviewFrame(benchmark::State& state) {
    const QImage photo = benchsupport::makeSamplePhoto(QSize(1201, 901));
    const auto view = previewView(state, photo);
    if (!view) {
        return;
    }
    int step = 0;
    for (auto _ : state) {
        // The handle follows a finger: a new centre each frame.
        const qreal shift = (step++ % 40) * 2.0;
        view->refreshWithOperationRadius(QPointF(472 + shift, 384), kRadius);
        benchmark::DoNotOptimize(view->getCurrentLayerImage().constBits());
    }
}
BENCHMARK(PreviewFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void Apply(benchmark::State& state) {
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const QImage photo = benchsupport::makeSamplePhoto(size);
    const auto view = previewView(state, photo);
    if (!view) {
        return;
    }
    for (auto _ : state) {
        const QImage warped = view->getBigImage(photo);
        if (warped.size() != size) {
            state.SkipWithError("the full-size rendering failed");
            return;
        }
        benchmark::DoNotOptimize(warped.constBits());
    }
}
// The full-size upload that entering distort mode does ahead of Apply.
void PrepareFullSize(benchmark::State& state) {
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const QImage photo = benchsupport::makeSamplePhoto(size);
    const auto view = previewView(state, photo);
    if (!view) {
        return;
    }
    for (auto _ : state) {
        // A new picture each time, as each distort session has.
        state.PauseTiming();
        QImage copy = photo.copy();
        state.ResumeTiming();
        if (!view->prepareBigImage(copy)) {
            state.SkipWithError("the full-size upload failed");
            return;
        }
    }
}
BENCHMARK(PrepareFullSize)
    ->Args({1201, 901})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(Apply)
    ->Args({1201, 901})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Per pixel: the radius-limited bulge's source point, then nearest-neighbour remapping.
void RemapReference(benchmark::State& state) {
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const QImage photo =
        benchsupport::makeSamplePhoto(size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const cv::Mat source(photo.height(), photo.width(), CV_8UC4,
                         const_cast<uchar*>(photo.constBits()),
                         static_cast<std::size_t>(photo.bytesPerLine()));
    const float radius = kRadius * static_cast<float>(size.width()) / kPreviewSize.width();
    const float cx = static_cast<float>(size.width()) / 2;
    const float cy = static_cast<float>(size.height()) / 2;
    cv::Mat mapX(size.height(), size.width(), CV_32FC1);
    cv::Mat mapY(size.height(), size.width(), CV_32FC1);
    cv::Mat warped;
    for (auto _ : state) {
        for (int y = 0; y < size.height(); ++y) {
            auto* rowX = mapX.ptr<float>(y);
            auto* rowY = mapY.ptr<float>(y);
            for (int x = 0; x < size.width(); ++x) {
                const float dx = static_cast<float>(x) - cx;
                const float dy = static_cast<float>(y) - cy;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float f = d < radius ? 1 - (1 - d / radius) * kPower : 1;
                rowX[x] = cx + dx * f;
                rowY[x] = cy + dy * f;
            }
        }
        cv::remap(source, warped, mapX, mapY, cv::INTER_NEAREST);
        const QImage result(warped.data, warped.cols, warped.rows, static_cast<int>(warped.step),
                            QImage::Format_ARGB32_Premultiplied);
        benchmark::DoNotOptimize(result.copy().constBits());
    }
}
BENCHMARK(RemapReference)
    ->Args({1024, 768})
    ->Args({1201, 901})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(argc, argv,
                                       {.application = benchsupport::BenchApplication::Widgets,
                                        .ratio =
                                            benchsupport::BenchReporter::RatioLine{
                                                .ours = "PreviewFrame/real_time",
                                                .oursLabel = "Preview frame 1024 x 768",
                                                .targetMs = 16,
                                                .reference = "RemapReference/1024/768/real_time",
                                                .referenceLabel = "OpenCV remap 1024 x 768",
                                            },
                                        .moreRatios = {benchsupport::BenchReporter::RatioLine{
                                            .ours = "Apply/1201/901/real_time",
                                            .oursLabel = "Apply 1201 x 901",
                                            .targetMs = 40,
                                            .reference = "RemapReference/1201/901/real_time",
                                            .referenceLabel = "OpenCV remap 1201 x 901",
                                        }}});
}

// Rendering a nine-photo collage at export size (480 x 720 pixels), against ImageMagick.
//
// ModelCollage renders a nine-cell model template of the package (photos clipped to their
// polygons over a background) and FreeCollage a nine-print free template (framed, turned prints
// with shadows); both from nine 720 x 540 photos, the largest the collage's photo picker hands
// over; target 120 ms each. MontageReference has ImageMagick's montage lay the same nine photos
// (read from uncompressed files) into a 3 x 3 sheet of the same size over the background, and
// CompositeReference has composite put one photo over the background. Ratios are printed at the
// end.
#include <QDir>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

#include "jigsaw/canvas/PJSketchpad.h"
#include "jigsaw/templates/PJTemplateManage.h"
#include "platform/core/Bundle.h"
#include "support/BenchMain.h"
#include "support/ReferenceTool.h"
#include "support/SamplePhoto.h"

namespace {

constexpr int kPhotos = 9;

QList<QImage> g_photos;
QImage g_background;
QStringList g_photoPaths;
QString g_backgroundPath;
QString g_workDir;

// Builds a canvas at the canvas size with its origin at zero and hands it the background and all
// nine photos; each collage benchmark calls this before its timing loop, so only the screenshot is
// timed.
std::unique_ptr<PJSketchpad> makePad() {
    auto pad = std::make_unique<PJSketchpad>(QRectF(QPointF(0, 0), PJSketchpad::kCanvasSize));
    pad->setBackgroundImage(g_background);
    pad->setAllImages(g_photos);
    return pad;
}

// The template lookup, pad setup and template loading all happen before the loop, so each
// iteration measures one screenshot of an already laid-out nine-cell model collage.
void ModelCollage(benchmark::State& state) {
    PJTemplateManage templates(platform::Bundle::main().resourcePath());
    const auto found = templates.modelTemplates().find(kPhotos);
    // A missing key and an empty list both skip the benchmark, because the next steps take front()
    // of the list and need at least one template.
    if (found == templates.modelTemplates().end() || found->second.empty()) {
        state.SkipWithError("no nine-photo model template in the package");
        return;
    }
    const auto pad = makePad();
    pad->loadModelTemplate(&found->second.front());
    for (auto _ : state) {
        // Passing the pixel pointer to DoNotOptimize keeps the rendered image from being discarded
        // unused.
        benchmark::DoNotOptimize(pad->screenshot().constBits());
    }
}
BENCHMARK(ModelCollage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same as ModelCollage, but the first nine-photo free template is loaded, so the rendering
// includes the framed, turned prints and their shadows.
void FreeCollage(benchmark::State& state) {
    PJTemplateManage templates(platform::Bundle::main().resourcePath());
    const auto found = templates.freeTemplates().find(kPhotos);
    if (found == templates.freeTemplates().end() || found->second.empty()) {
        state.SkipWithError("no nine-photo free template in the package");
        return;
    }
    const auto pad = makePad();
    pad->loadFreeTemplate(&found->second.front());
    for (auto _ : state) {
        benchmark::DoNotOptimize(pad->screenshot().constBits());
    }
}
BENCHMARK(FreeCollage)->Unit(benchmark::kMillisecond)->UseRealTime();

void MontageReference(benchmark::State& state) {
    const QString program = benchsupport::findReferenceTool(state, QStringLiteral("montage"),
                                                            "ImageMagick's montage", "imagemagick");
    // An empty path means the tool was not found, and the benchmark returns without running any
    // iterations.
    if (program.isEmpty()) {
        return;
    }
    QStringList arguments = g_photoPaths;
    // Three columns of (152 + 4 + 4) = 160 make 480, and three rows of (232 + 4 + 4) = 240 make
    // 720, so the sheet matches the export size; -texture tiles the background file behind the
    // tiles.
    arguments << QStringLiteral("-tile") << QStringLiteral("3x3") << QStringLiteral("-geometry")
              << QStringLiteral("152x232+4+4") << QStringLiteral("-texture") << g_backgroundPath
              << QDir(g_workDir).filePath(QStringLiteral("montage.ppm"));
    for (auto _ : state) {
        // The loop stops on the first run that runReferenceTool reports as failed.
        if (!benchsupport::runReferenceTool(state, program, arguments)) {
            return;
        }
    }
}
BENCHMARK(MontageReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void CompositeReference(benchmark::State& state) {
    const QString program = benchsupport::findReferenceTool(
        state, QStringLiteral("composite"), "ImageMagick's composite", "imagemagick");
    if (program.isEmpty()) {
        return;
    }
    // Only the first photo is placed, at 200 x 150 with offset 40, 60 over the background, so this
    // is a one-photo reference.
    const QStringList arguments{QStringLiteral("-geometry"), QStringLiteral("200x150+40+60"),
                                g_photoPaths.first(), g_backgroundPath,
                                QDir(g_workDir).filePath(QStringLiteral("composite.ppm"))};
    for (auto _ : state) {
        if (!benchsupport::runReferenceTool(state, program, arguments)) {
            return;
        }
    }
}
BENCHMARK(CompositeReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// The returned names are passed to the ratio lines in main as referenceStart.
const std::string kMontageStart = benchsupport::registerIdleStart(
    "MontageStart", QStringLiteral("montage"), "ImageMagick's montage", "imagemagick",
    {QStringLiteral("-version")});
const std::string kCompositeStart = benchsupport::registerIdleStart(
    "CompositeStart", QStringLiteral("composite"), "ImageMagick's composite", "imagemagick",
    {QStringLiteral("-version")});

// Fills the globals that the benchmarks read, writing every picture as an uncompressed PPM file;
// it returns an empty string on success and an error message on the first write that fails.
QString prepare(const QString& sandboxPath) {
    g_workDir = sandboxPath;
    const QDir dir(sandboxPath);
    for (int i = 0; i < kPhotos; ++i) {
        // Nine different pictures: the sample photo, turned and tinted a little each time.
        QImage photo = benchsupport::makeSamplePhoto(QSize(720, 540));
        // Odd indices (1, 3, 5, 7) get a horizontal mirror, and even indices keep the plain
        // sample.
        if (i % 2) {
            photo = photo.mirrored(true, false);
        }
        // The converted RGB32 image is both saved for ImageMagick and kept in memory for the
        // canvas, so both sides start from the same pixels.
        photo = photo.convertToFormat(QImage::Format_RGB32);
        const QString path = dir.filePath(QStringLiteral("photo%1.ppm").arg(i));
        if (!photo.save(path)) {
            return QStringLiteral("could not write %1").arg(path);
        }
        g_photos.append(photo);
        g_photoPaths.append(path);
    }
    g_background =
        benchsupport::makeSamplePhoto(QSize(480, 720)).convertToFormat(QImage::Format_RGB32);
    g_backgroundPath = dir.filePath(QStringLiteral("background.ppm"));
    // The background is 480 x 720, the export size, so it can back the canvas and serve as
    // montage's texture.
    return g_background.save(g_backgroundPath) ? QString()
                                               : QStringLiteral("could not write the background");
}

}  // namespace

// ModelCollage against montage is the main ratio. FreeCollage is compared with both montage and
// the one-photo composite, and only the composite line has no target.
int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Widgets,
         .prepare = prepare,
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "ModelCollage/real_time",
                 .oursLabel = "Model collage of 9",
                 .targetMs = 120,
                 .reference = "MontageReference/real_time",
                 .referenceLabel = "ImageMagick montage of 9",
                 .referenceStart = kMontageStart,
             },
         .moreRatios = {benchsupport::BenchReporter::RatioLine{
                            .ours = "FreeCollage/real_time",
                            .oursLabel = "Free collage of 9",
                            .targetMs = 120,
                            .reference = "MontageReference/real_time",
                            .referenceLabel = "ImageMagick montage of 9",
                            .referenceStart = kMontageStart,
                        },
                        benchsupport::BenchReporter::RatioLine{
                            .ours = "FreeCollage/real_time",
                            .oursLabel = "Free collage of 9",
                            .reference = "CompositeReference/real_time",
                            .referenceLabel = "ImageMagick composite of 1",
                            .referenceStart = kCompositeStart,
                        }}});
}

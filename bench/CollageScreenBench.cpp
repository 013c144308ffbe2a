// The collage screen's hot paths, each against a reference tool run in the same program.
//
// FirstLoad is the screen's first load: every template file of the package read (a fresh
// template manager), the model backgrounds listed, one 480 x 720 background decoded, the canvas
// made and a three-photo template loaded; target 300 ms. PickerDecode is the photo picker's
// preparation of a 12-megapixel JPEG on a worker (scaled decode, then drawn at 720 x 540), timed
// from the main thread until the result is back there; target 250 ms, against libjpeg-turbo's
// djpeg -scale 1/4 of the same file. ExportScreenshot renders a ten-cell collage at export size
// (480 x 720); target 80 ms, against ImageMagick's montage of the same ten photos into a sheet
// of that size.
#include <QDir>
#include <QEventLoop>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "jigsaw/canvas/PJSketchpad.h"
#include "jigsaw/screen/PJBackgrounds.h"
#include "jigsaw/screen/QmvMultiImagePicker.h"
#include "jigsaw/templates/PJTemplateManage.h"
#include "platform/core/Bundle.h"
#include "platform/core/Worker.h"
#include "support/BenchMain.h"
#include "support/ReferenceTool.h"
#include "support/SamplePhoto.h"

namespace {

constexpr int kExportPhotos = 10;
const QSize kPickedSize(720, 540);

QString g_workDir;
QString g_cameraPhoto;
QList<QImage> g_photos;
QStringList g_photoPaths;

void FirstLoad(benchmark::State& state) {
    const QString package = platform::Bundle::main().resourcePath();
    const QList<QImage> three = g_photos.mid(0, 3);
    for (auto _ : state) {
        PJTemplateManage templates(package);
        const std::optional<QString> path =
            pjbackgrounds::randomBgImagePathWithType(pjbackgrounds::kModelMode);
        if (!path) {
            state.SkipWithError("the package has no model backgrounds");
            return;
        }
        PJSketchpad pad(QRectF(QPointF(20, 38), PJSketchpad::kCanvasSize));
        pad.setBackgroundImage(pjbackgrounds::loadBkImage(*path));
        pad.setAllImages(three);
        const PJModelTemplate picked = templates.pickModelTemplate(3);
        pad.loadModelTemplate(&picked);
        benchmark::DoNotOptimize(pad.allCells().size());
    }
}
BENCHMARK(FirstLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void PickerDecode(benchmark::State& state) {
    for (auto _ : state) {
        auto result = std::make_shared<QImage>();
        QEventLoop loop;
        const QString path = g_cameraPhoto;
        platform::Worker::start(
            nullptr,
            [path, result](platform::WorkerToken&) {
                *result = QmvMultiImagePicker::preparePickedPhoto(path, kPickedSize);
            },
            [&loop] { loop.quit(); });
        loop.exec();
        if (result->size() != kPickedSize) {
            state.SkipWithError("the photo was not prepared");
            return;
        }
    }
}
BENCHMARK(PickerDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void DjpegReference(benchmark::State& state) {
    benchsupport::runDjpegScaled(state, QStringLiteral("1/4"), g_cameraPhoto,
                                 QDir(g_workDir).filePath(QStringLiteral("djpeg.ppm")));
}
BENCHMARK(DjpegReference)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string kDjpegStart =
    benchsupport::registerIdleStart("DjpegStart", QStringLiteral("djpeg"), "djpeg",
                                    "libjpeg-turbo-progs", {QStringLiteral("-version")});

void ExportScreenshot(benchmark::State& state) {
    PJTemplateManage templates(platform::Bundle::main().resourcePath());
    const auto found = templates.modelTemplates().find(kExportPhotos);
    if (found == templates.modelTemplates().end() || found->second.empty()) {
        state.SkipWithError("no ten-photo model template in the package");
        return;
    }
    PJSketchpad pad(QRectF(QPointF(0, 0), PJSketchpad::kCanvasSize));
    const std::optional<QString> background =
        pjbackgrounds::randomBgImagePathWithType(pjbackgrounds::kModelMode);
    pad.setBackgroundImage(background ? pjbackgrounds::loadBkImage(*background) : QImage());
    pad.setAllImages(g_photos);
    pad.loadModelTemplate(&found->second.front());
    for (auto _ : state) {
        const QImage shot = pad.screenshot();
        benchmark::DoNotOptimize(shot.constBits());
    }
}
BENCHMARK(ExportScreenshot)->Unit(benchmark::kMillisecond)->UseRealTime();

void MontageReference(benchmark::State& state) {
    const QString program = benchsupport::findReferenceTool(state, QStringLiteral("montage"),
                                                            "ImageMagick's montage", "imagemagick");
    if (program.isEmpty()) {
        return;
    }
    // Two columns of five: (232 + 8) x 2 by (136 + 8) x 5 is 480 x 720.
    QStringList arguments = g_photoPaths;
    arguments << QStringLiteral("-tile") << QStringLiteral("2x5") << QStringLiteral("-geometry")
              << QStringLiteral("232x136+4+4")
              << QDir(g_workDir).filePath(QStringLiteral("montage.ppm"));
    for (auto _ : state) {
        if (!benchsupport::runReferenceTool(state, program, arguments)) {
            return;
        }
    }
}
BENCHMARK(MontageReference)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string kMontageStart = benchsupport::registerIdleStart(
    "MontageStart", QStringLiteral("montage"), "ImageMagick's montage", "imagemagick",
    {QStringLiteral("-version")});

QString prepare(const QString& sandboxPath) {
    g_workDir = sandboxPath;
    const QDir dir(sandboxPath);
    g_cameraPhoto = dir.filePath(QStringLiteral("camera.jpg"));
    if (!benchsupport::writeSamplePhoto(g_cameraPhoto)) {
        return QStringLiteral("could not write the camera photo");
    }
    const QImage sample = benchsupport::makeSamplePhoto(kPickedSize);
    for (int i = 0; i < kExportPhotos; ++i) {
        // Ten different pictures: the sample, mirrored every other time.
        const QImage photo =
            (i % 2 ? sample.mirrored(true, false) : sample).convertToFormat(QImage::Format_RGB32);
        const QString path = dir.filePath(QStringLiteral("photo%1.ppm").arg(i));
        if (!photo.save(path)) {
            return QStringLiteral("could not write %1").arg(path);
        }
        g_photos.append(photo.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        g_photoPaths.append(path);
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Widgets,
         .prepare = prepare,
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "PickerDecode/real_time",
                 .oursLabel = "Picker decode of 12 MP",
                 .targetMs = 250,
                 .reference = "DjpegReference/real_time",
                 .referenceLabel = "djpeg -scale 1/4",
                 .referenceStart = kDjpegStart,
             },
         .moreRatios = {benchsupport::BenchReporter::RatioLine{
             .ours = "ExportScreenshot/real_time",
             .oursLabel = "Export of 10 cells",
             .targetMs = 80,
             .reference = "MontageReference/real_time",
             .referenceLabel = "ImageMagick montage of 10",
             .referenceStart = kMontageStart,
         }},
         // The first load has no outside tool doing the same; its time stands against its target.
         .finish =
             [](const benchsupport::BenchReporter& reporter) {
                 if (const std::optional<double> ms = reporter.time("FirstLoad/real_time")) {
                     std::printf("Collage first load %.1f ms (target 300 ms)\n", *ms);
                 }
             },
         .interleavedRepetitions = 3});
}

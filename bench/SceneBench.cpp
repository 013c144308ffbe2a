// The scene tool on a 1200 x 1600 working rendition in the built-in card scene (598 x 800):
//
// - Preview: the photo layer flattened at the photo's own pixel density (about 1126 x 1506)
//   and shown in the un-zoomed scene (target 1 s);
// - Apply: Apply straight from editing, which flattens at the same density and draws the photo
//   behind the scene picture at the picture's size (target 1 s);
// - ListScenes: a category with twelve downloaded 2048 x 2048 scenes listed and checked from
//   their pictures' headers, against DecodeScenes: the same pictures decoded in full, which a
//   listing must never need.
//
// Preview and Apply are set against PainterReference: two bare QPainter passes of the same sizes
// (the photo into the flattened layer, the layer under the scene picture).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

#include "download/face/RpkDownloadUtil.h"
#include "download/store/DownloadItemDO.h"
#include "factory/scene/FacSceneCatalogue.h"
#include "factory/scene/FacSceneViewController.h"
#include "platform/ui/Animation.h"
#include "shell/image/COImage.h"
#include "support/BenchMain.h"
#include "support/BenchReporter.h"
#include "support/SamplePhoto.h"

namespace {

const QSize kWorkingSize(1200, 1600);
constexpr int kDownloadedScenes = 12;
constexpr int kDownloadedSide = 2048;

QImage g_working;
QStringList g_downloadedPictures;

// The tool on its own, its view loaded, on a photo of the sample picture.
std::unique_ptr<FacSceneViewController> makeTool() {
    auto photo = COImage::create();
    photo->setModifyImage(g_working);
    auto tool = std::make_unique<FacSceneViewController>();
    tool->setPhoto(photo);
    tool->view();
    return tool;
}

void Preview(benchmark::State& state) {
    auto tool = makeTool();
    for (auto _ : state) {
        state.PauseTiming();
        tool->setScene(FacSceneViewController::kSetSceneTag);
        platform::Animation::finishAll();
        state.ResumeTiming();
        tool->doneEditView();
        state.PauseTiming();
        if (tool->sceneState() != FacSceneViewController::SceneState::Previewing) {
            state.SkipWithError("the scene did not open");
            break;
        }
        tool->pressReselect();
        platform::Animation::finishAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(Preview)->Unit(benchmark::kMillisecond)->UseRealTime();

void Apply(benchmark::State& state) {
    auto tool = makeTool();
    for (auto _ : state) {
        state.PauseTiming();
        tool->image()->setModifyImage(g_working);
        tool->setScene(FacSceneViewController::kSetSceneTag);
        platform::Animation::finishAll();
        state.ResumeTiming();
        tool->saveCurrentImage();
        state.PauseTiming();
        if (tool->image()->modifyImage().size() != QSize(598, 800)) {
            state.SkipWithError("the scene was not applied");
            break;
        }
        tool->pressReselect();
        platform::Animation::finishAll();
        // What the event loop does between two taps: views let go are deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(Apply)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two QPainter passes: the photo into a canvas of the flattened layer's size, then that canvas
// under the scene picture at its size, over white.
void PainterReference(benchmark::State& state) {
    const QImage scene(FacSceneCatalogue::builtInScenePath(0));
    const QSize layer(1126, 1506);
    for (auto _ : state) {
        QImage flat(layer, QImage::Format_ARGB32_Premultiplied);
        flat.fill(Qt::transparent);
        QPainter painter(&flat);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(150, 140, 1200, 1600), g_working);
        painter.end();
        QImage result(scene.size(), QImage::Format_ARGB32_Premultiplied);
        result.fill(Qt::white);
        painter.begin(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(-40, -50, 700, 940), flat);
        painter.drawImage(QPointF(0, 0), scene);
        painter.end();
        benchmark::DoNotOptimize(result.constBits());
    }
}
BENCHMARK(PainterReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void ListScenes(benchmark::State& state) {
    for (auto _ : state) {
        const FacSceneCatalogue::SceneList scenes = FacSceneCatalogue::scenes(0);
        if (scenes.size() != kDownloadedScenes + 1) {
            state.SkipWithError("a downloaded scene was not listed");
        }
    }
}
BENCHMARK(ListScenes)->Unit(benchmark::kMillisecond)->UseRealTime();

void DecodeScenes(benchmark::State& state) {
    for (auto _ : state) {
        for (const QString& path : g_downloadedPictures) {
            const QImage picture(path);
            benchmark::DoNotOptimize(picture.constBits());
        }
    }
}
BENCHMARK(DecodeScenes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Twelve downloaded card scenes in Caches, recorded in the index.
QString installScenes() {
    QImage scene = benchsupport::makeSamplePhoto(QSize(kDownloadedSide, kDownloadedSide))
                       .convertToFormat(QImage::Format_ARGB32);
    const QRect window(256, 256, 1536, 1536);
    for (int y = window.top(); y <= window.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(scene.scanLine(y));
        std::fill(line + window.left(), line + window.right() + 1, qRgba(0, 0, 0, 0));
    }
    const QByteArray rect = QStringLiteral(R"({"scene_rect":{"x":256,"y":256,"width":1536,)"
                                           R"("height":1536}})")
                                .toUtf8();
    for (int i = 0; i < kDownloadedScenes; ++i) {
        const QString folder = QStringLiteral("/downloads/CARDSCENE/bench-%1").arg(i);
        const QString picture = RpkDownloadUtil::dataCacheFilePath(folder + "/scene.png");
        QDir().mkpath(QFileInfo(picture).absolutePath());
        QFile json(RpkDownloadUtil::dataCacheFilePath(folder + "/rect.json"));
        if (!scene.save(picture, "PNG") || !json.open(QIODevice::WriteOnly) ||
            json.write(rect) != rect.size()) {
            return QStringLiteral("cannot write the downloaded scenes");
        }
        g_downloadedPictures.append(picture);
        DownloadItemDO item;
        item.setResId(QStringLiteral("bench-%1").arg(i));
        item.setRestype(QStringLiteral("CARDSCENE"));
        item.setFiletype(QStringLiteral("ZIP"));
        item.setDlUrl(QStringLiteral("http://127.0.0.1/bench-%1").arg(i));
        item.setPath(folder);
        if (!RpkDownloadUtil::saveDownloadedItem(item)) {
            return QStringLiteral("cannot record the downloaded scenes");
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    using Line = benchsupport::BenchReporter::RatioLine;
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Gui,
         .prepare =
             [](const QString&) {
                 platform::Animation::setInstant(true);
                 g_working = benchsupport::makeSamplePhoto(kWorkingSize)
                                 .convertToFormat(QImage::Format_RGB32);
                 if (g_working.isNull()) {
                     return QStringLiteral("no sample photo");
                 }
                 return installScenes();
             },
         .ratio =
             Line{
                 .ours = "ListScenes/real_time",
                 .oursLabel = "Listing 13 card scenes from their headers",
                 .reference = "DecodeScenes/real_time",
                 .referenceLabel = "decoding the 12 downloaded pictures in full",
             },
         .moreRatios = {
             Line{.ours = "Preview/real_time",
                  .oursLabel = "Scene Preview at photo density",
                  .targetMs = 1000,
                  .reference = "PainterReference/real_time",
                  .referenceLabel = "two QPainter passes of the same sizes"},
             Line{.ours = "Apply/real_time",
                  .oursLabel = "Scene Apply from editing at photo density",
                  .targetMs = 1000,
                  .reference = "PainterReference/real_time",
                  .referenceLabel = "two QPainter passes of the same sizes"},
         }});
}

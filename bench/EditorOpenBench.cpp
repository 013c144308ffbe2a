// Opening the photo editor from quick edit, against decoding the working rendition alone.
//
// EditorOpen: quick edit continues a temporary photo whose working rendition is 1201 x 901 (made
// here from a 4000 x 3000 JPEG): its icon, preview and working rendition are read, the editor is
// pushed over the home screen (its view built, the undo history's step 0 written) and the window
// draws its first frame at scale 2. Target under 150 ms. DecodeWorkingRenditionReference decodes
// the same 1201 x 901 JPEG with Qt's JPEG reader, the least any opening must do; the ratio is
// printed at the end.
#include <QDir>
#include <QImageReader>

#include <benchmark/benchmark.h>

#include <memory>

#include "album/home/HomeController.h"
#include "album/store/AlbumDBService.h"
#include "album/store/AlbumService.h"
#include "factory/editor/FactoryViewController.h"
#include "platform/core/ClassRegistry.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/image/COImage.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/BaseMgrService.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubFactoryDO.h"
#include "shell/storage/PubSettingDO.h"
#include "support/BenchMain.h"
#include "support/SamplePhoto.h"

namespace {

QString g_sourcePath;  // the generated 4000 x 3000 JPEG

// The quick-edit photo: filed once, as the photo source sheet files a picked photo.
std::shared_ptr<AlbumPhotoDO> temporaryPhoto() {
    static std::shared_ptr<AlbumPhotoDO> filed = [] {
        const auto picked = COImage::create();
        if (!picked->setOriginImageWithFile(g_sourcePath) ||
            !AlbumService().importTempPhoto(picked)) {
            return std::shared_ptr<AlbumPhotoDO>();
        }
        return picked->photo();
    }();
    return filed;
}

void EditorOpen(benchmark::State& state) {
    const auto photo = temporaryPhoto();
    if (!photo) {
        state.SkipWithError("the quick-edit photo could not be filed");
        return;
    }
    platform::Window window(2.0);
    window.makeKey();
    auto* home = new HomeController;
    auto* navigation = new platform::NavigationController(home);
    navigation->setNavigationBarHidden(true);
    window.setRootViewController(navigation);
    window.grab();

    for (auto _ : state) {
        // What continuing a quick edit does, up to the first drawn frame of the editor.
        const auto image = COImage::create();
        image->setPhoto(photo);
        image->loadIconImage();
        image->loadPreviewImage();
        image->loadModifyImageWithTimer();
        if (image->modifyImage().size() != QSize(1201, 901)) {
            state.SkipWithError("no 1201 x 901 working rendition");
            break;
        }
        home->gotoFactoryWithImag(image);
        if (qobject_cast<FactoryViewController*>(navigation->topViewController()) == nullptr) {
            state.SkipWithError("the editor did not open");
            break;
        }
        benchmark::DoNotOptimize(window.grab().cacheKey());

        state.PauseTiming();
        navigation->popToRootViewControllerAnimated(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    window.setRootViewController(nullptr);
    delete navigation;
}
BENCHMARK(EditorOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void DecodeWorkingRenditionReference(benchmark::State& state) {
    const auto photo = temporaryPhoto();
    if (!photo) {
        state.SkipWithError("the quick-edit photo could not be filed");
        return;
    }
    const QString path = photo->getModifyImagePath();
    for (auto _ : state) {
        QImageReader reader(path);
        const QImage decoded = reader.read();
        if (decoded.size() != QSize(1201, 901)) {
            state.SkipWithError("no 1201 x 901 working rendition file");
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
                 platform::Animation::setInstant(true);
                 BaseMgrService seed;
                 PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
                 cache.setSettingDO(std::make_shared<PubSettingDO>());
                 cache.setFactoryDO(std::make_shared<PubFactoryDO>());
                 platform::ClassRegistry::registerClass<FactoryViewController>(
                     QStringLiteral("FactoryViewController"));
                 g_sourcePath = QDir(sandboxPath).filePath(QStringLiteral("source_4000x3000.jpg"));
                 return benchsupport::writeSamplePhoto(g_sourcePath)
                            ? QString()
                            : QStringLiteral("could not write the source photo");
             },
         .ratio = benchsupport::BenchReporter::RatioLine{
             .ours = "EditorOpen/real_time",
             .oursLabel = "Editor open from quick edit",
             .targetMs = 150,
             .reference = "DecodeWorkingRenditionReference/real_time",
             .referenceLabel = "Qt JPEG decode of the 1201 x 901 rendition",
         }});
}

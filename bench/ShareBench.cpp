// Sharing's hot paths. ShareDialogOpen presents the share dialog with ten signed-in sharers and
// lays out every row (target 150 ms). ShareTapToClosed taps Share with one picked sharer and
// stops when the dialog is gone (target 100 ms; the job's sending is not counted). JpegReduce
// encodes a 1200 x 1200 picture once as a sharer does, at quality 0.5 (target 40 ms);
// CjpegReference encodes the same picture at quality 50 with cjpeg.
#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include "platform/core/ClassRegistry.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "share/container/ShareContainerScreens.h"
#include "share/container/SharedContainerTableViewController.h"
#include "share/container/SharersContainerService.h"
#include "share/services/PstSharer.h"
#include "share/transport/PstJpegReducer.h"
#include "support/BenchMain.h"
#include "support/EventWait.h"
#include "support/ReferenceTool.h"
#include "support/SamplePhoto.h"

namespace {

// The picture's side in pixels: JpegReduce encodes a kSide x kSide picture, and cjpeg reads the
// same pixels from the PPM that prepare writes.
constexpr int kSide = 1200;

QString g_workDir;
// Written once by prepare before any benchmark runs, so cjpeg and PstJpegReducer work on the same
// pixels.
QString g_ppm;
QImage g_picture;

// A signed-in sharer whose service answers at once.
class BenchSharer : public PstSharer {
public:
    explicit BenchSharer(const QString& name) : m_name(name) {}
    QString sharerTitle() const override { return m_name; }
    QString sharerId() const override { return m_name; }
    bool canShareImage() const override { return true; }
    bool canFollow() const override { return true; }
    QString FollowingUserName() const override { return QStringLiteral("pelmora"); }
    // Start and finish are both reported before send returns, so a job's sending costs next to
    // nothing and needs no network; ShareTapToClosed's queue wait depends on this.
    bool send() override {
        sendDidStart();
        sendDidFinish();
        return true;
    }

private:
    QString m_name;
};

// One key window at scale 1.0 with a bare root controller; each benchmark builds one Screen and
// presents and dismisses the dialog on its root every iteration.
struct Screen {
    platform::Window window{1.0};
    platform::ViewController root;
    Screen() {
        window.makeKey();
        window.setRootViewController(&root);
    }
};

// The dialog presented over the root with every row laid out.
SharedContainerTableViewController* openDialog(Screen& screen) {
    auto* dialog = new SharedContainerTableViewController;
    dialog->setImage(g_picture);
    auto* navigation = new platform::NavigationController(dialog);
    screen.root.presentModalViewControllerAnimated(navigation, true);
    // Laying the rows out here puts the layout inside the timed open instead of leaving it to a
    // later pass of the event loop.
    dialog->tableView()->layoutSubviews();
    return dialog;
}

void ShareDialogOpen(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) {
        SharedContainerTableViewController* dialog = openDialog(screen);
        // Handing a laid-out cell to DoNotOptimize keeps the open and layout from counting as
        // unused work.
        benchmark::DoNotOptimize(dialog->tableView()->cellForRowAtIndexPath({1, 9}));
        state.PauseTiming();
        // Dismissed without animation and waited for while paused, so every iteration presents
        // over an empty root; a timed-out wait is ignored here.
        screen.root.dismissModalViewControllerAnimated(false);
        (void)benchsupport::waitFor([&] { return !screen.root.presentedViewController(); }, 10000);
        state.ResumeTiming();
    }
}
BENCHMARK(ShareDialogOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void ShareTapToClosed(benchmark::State& state) {
    Screen screen;
    // Only the class named PstTwitter is set able to share, and every other class unable, so the
    // tap commits exactly one picked sharer.
    for (const QString& name : SharersContainerService::sharerClassNames()) {
        PstSharer::setCanShare(name, name == QLatin1String("PstTwitter"));
    }
    for (auto _ : state) {
        state.PauseTiming();
        SharedContainerTableViewController* dialog = openDialog(screen);
        // Runs the presentation's posted events while paused, so the timed part starts from a
        // settled dialog.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        // Timed from the commit until the root has nothing presented; waiting longer than 10 s
        // skips the benchmark.
        dialog->sharerCommit();
        if (!benchsupport::waitFor([&] { return !screen.root.presentedViewController(); }, 10000)) {
            state.SkipWithError("the dialog did not close");
            return;
        }
        state.PauseTiming();
        (void)benchsupport::waitFor(
            [] { return SharersContainerService::getInstance()->sharerQueue().isEmpty(); }, 10000);
        state.ResumeTiming();
    }
}
BENCHMARK(ShareTapToClosed)->Unit(benchmark::kMillisecond)->UseRealTime();

void JpegReduce(benchmark::State& state) {
    for (auto _ : state) {
        // Quality 0.5 is set against cjpeg's 50; taking the size uses the encoded bytes.
        benchmark::DoNotOptimize(PstJpegReducer::encode(g_picture, 0.5).size());
    }
}
BENCHMARK(JpegReduce)->Unit(benchmark::kMillisecond)->UseRealTime();

void CjpegReference(benchmark::State& state) {
    const QString cjpeg = benchsupport::findReferenceTool(state, QStringLiteral("cjpeg"), "cjpeg",
                                                          "libjpeg-turbo-progs");
    if (cjpeg.isEmpty()) {
        return;
    }
    const QString out = QDir(g_workDir).filePath(QStringLiteral("cjpeg.jpg"));
    for (auto _ : state) {
        // Each run overwrites the same output file; on a failed run the loop ends.
        if (!benchsupport::runReferenceTool(state, cjpeg,
                                            {QStringLiteral("-quality"), QStringLiteral("50"),
                                             QStringLiteral("-outfile"), out, g_ppm})) {
            return;
        }
    }
}
BENCHMARK(CjpegReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// Registered during static initialisation and passed as referenceStart on the ratio line, so
// cjpeg's idle start (a -version call) is measured too.
const std::string kCjpegStart =
    benchsupport::registerIdleStart("CjpegStart", QStringLiteral("cjpeg"), "cjpeg",
                                    "libjpeg-turbo-progs", {QStringLiteral("-version")});

// Animations are made instant before any window exists, and each sharer class name is registered
// to build a BenchSharer with that name after the screens' classes are registered.
QString prepare(const QString& sandboxPath) {
    g_workDir = sandboxPath;
    platform::Animation::setInstant(true);
    ShareContainerScreens::registerClasses();
    for (const QString& name : SharersContainerService::sharerClassNames()) {
        platform::ClassRegistry::registerClass(name, [name] { return new BenchSharer(name); });
    }
    g_picture =
        benchsupport::makeSamplePhoto(QSize(kSide, kSide)).convertToFormat(QImage::Format_RGB32);
    g_ppm = QDir(sandboxPath).filePath(QStringLiteral("picture.ppm"));
    // An empty string means success; QImage picks the PPM format from the file's suffix.
    return g_picture.save(g_ppm) ? QString() : QStringLiteral("could not write %1").arg(g_ppm);
}

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Widgets,
         .prepare = prepare,
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "JpegReduce/real_time",
                 .oursLabel = "JPEG reduction 1200x1200",
                 .targetMs = 40,
                 .reference = "CjpegReference/real_time",
                 .referenceLabel = "cjpeg 1200x1200",
                 .referenceStart = kCjpegStart,
             },
         .finish = [](const benchsupport::BenchReporter& reporter) {
             // These two benchmarks have no reference tool, so after the run they are printed only
             // against their target times.
             const struct {
                 const char* name;
                 const char* label;
                 double targetMs;
             } lines[] = {{"ShareDialogOpen/real_time", "Share dialog open, ten sharers", 150},
                          {"ShareTapToClosed/real_time", "Share tap to dialog closed", 100}};
             for (const auto& line : lines) {
                 reporter.printAgainstTarget(line.name, line.label, line.targetMs);
             }
         }});
}

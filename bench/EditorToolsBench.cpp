// The editor tools' hot paths on a 1201 x 901 working rendition (and its 320 x 240 screen-size
// rendition and icon): a brightness/contrast pass and a colour-balance pass at both sizes, the
// brightness tool's Apply (the same pass straight from the working rendition), a page of nine
// effect thumbnails, and the rotate tool's Apply. The references run in the same program: vips
// (rot, linear) and ImageMagick's convert (-rotate, -modulate) as processes on the same picture;
// each also runs a read-and-write step alone, and the reference times are taken net of it. A net
// time within the processes' start-up noise (under 1 ms) gets no ratio.
//
// Targets: preview pass <= 3 ms, working-size pass <= 20 ms, page of thumbnails <= 30 ms,
// rotate <= 10 ms.
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "factory/effects/EffectCatalogue.h"
#include "factory/effects/EffectDispatch.h"
#include "factory/tools/BrightnessAdjustment.h"
#include "factory/tools/TurnedImage.h"
#include "shell/image/COImage.h"
#include "support/BenchMain.h"
#include "support/BenchReporter.h"
#include "support/ReferenceTool.h"
#include "support/SamplePhoto.h"

namespace {

// Builds a 1201 x 901 working rendition and its screen-size and icon renditions once in main,
// registers every benchmark at run time with its inputs bound as arguments, then times the
// editor's adjustment, thumbnail and rotate code and two external image tools. The order in main
// matters: the renditions, HSV copies, file paths and program paths must all be set before
// registerAll, because registration stores pointers into them and copies the argument lists.
// ToolsReporter collects each run's time, and printTable matches the results by name against
// kLines. It then prints each path's target verdict and its ratio to a reference net of that
// reference's read-and-write step.
constexpr QSize kWorkingSize{1201, 901};

// Filled once in main and only read by the benchmarks; the HSV copies are made ahead so that a
// pass times the adjustment alone, not the conversion.
struct Renditions {
    QImage working;
    QImage preview;
    QImage icon;
    ThreeChannelImage workingHsv;
    ThreeChannelImage previewHsv;
    QStringList thumbnailPage;  // nine names of the catalogue's first page
};
Renditions g;
QString g_ppm;
QString g_vipsFile;
QString g_outDir;
QString g_vips;
QString g_convert;

// Only saturation, brightness and contrast are set; every other field keeps what a default
// BrightnessSettings holds.
BrightnessSettings brightnessContrast() {
    BrightnessSettings settings;
    settings.saturationValue = 0.6F;
    settings.brightnessValue = 0.7F;
    settings.contrastValue = 0.65F;
    return settings;
}

// Sets only the three colour-balance sliders, so this pass exercises a different branch of the
// settings than brightnessContrast.
BrightnessSettings colourBalance() {
    BrightnessSettings settings;
    settings.greenToRedValue = 0.7F;
    settings.magentaToGreenValue = 0.4F;
    settings.yellowToBlueValue = 0.55F;
    return settings;
}

// The HSV image comes by pointer into g, bound at registration, so the large image is not copied
// into the benchmark. The settings are copied once per registration.
void Pass(benchmark::State& state, const ThreeChannelImage* hsv, BrightnessSettings settings) {
    for (auto _ : state) {
        const QImage shown = adjustedImage(*hsv, settings);
        benchmark::DoNotOptimize(shown.constBits());
    }
}

// Unlike Pass, this starts from the QImage working rendition, so any conversion adjustedPicture
// does is inside the timed loop.
void BrightnessApply(benchmark::State& state) {
    for (auto _ : state) {
        const QImage stored = adjustedPicture(g.working, brightnessContrast());
        benchmark::DoNotOptimize(stored.constBits());
    }
}

void ThumbnailPage(benchmark::State& state) {
    // The first call loads the package masks the effects need; that is not a page's cost.
    for (const QString& name : g.thumbnailPage) {
        benchmark::DoNotOptimize(EffectDispatch::getResultImageInCurrentEffect(g.icon, name));
    }
    // Each iteration renders all nine names, so one iteration's time is one page.
    for (auto _ : state) {
        for (const QString& name : g.thumbnailPage) {
            const std::optional<QImage> thumbnail =
                EffectDispatch::getResultImageInCurrentEffect(g.icon, name);
            benchmark::DoNotOptimize(thumbnail);
        }
    }
}

// The angle and flips are bound at registration: 90 with no flips for the quarter turn, and -90
// with upDown for the turn and mirror.
void RotateApply(benchmark::State& state, int angle, bool upDown, bool leftRight) {
    for (auto _ : state) {
        const QImage turned = turnedImage(g.working, angle, upDown, leftRight);
        benchmark::DoNotOptimize(turned.constBits());
    }
}

void Process(benchmark::State& state, const QString* program, QStringList arguments) {
    // program points at g_vips or g_convert, which main leaves empty when the tool is missing or
    // vips could not make its file.
    if (program->isEmpty()) {
        state.SkipWithError("not installed (Debian libvips-tools, imagemagick)");
        return;
    }
    for (auto _ : state) {
        // A false return ends the benchmark early instead of timing a failed run.
        if (!benchsupport::runReferenceTool(state, *program, arguments)) {
            return;
        }
    }
}

// One line per measured path: ours against its target and the reference net of its read step.
struct Line {
    const char* label;
    const char* ours;
    double targetMs;
    // The table tests only its first character, so "" means no reference column.
    const char* reference;      // empty: none
    const char* referenceBase;  // the reference's read-and-write step alone
};

// Each string must equal a name given in registerAll, or the reporter finds no time and prints
// "-". A path compared with two tools appears once per tool.
const Line kLines[] = {
    {"brightness/contrast pass, preview", "Pass/BrightnessContrast/preview", 3, "", ""},
    {"colour-balance pass, preview", "Pass/ColourBalance/preview", 3, "", ""},
    {"brightness/contrast pass, working", "Pass/BrightnessContrast/working", 20, "vips/linear",
     "vips/copy"},
    {"brightness/contrast pass, working", "Pass/BrightnessContrast/working", 20,
     "convert/-modulate", "convert/read"},
    {"colour-balance pass, working", "Pass/ColourBalance/working", 20, "vips/linear", "vips/copy"},
    {"brightness Apply (working rendition)", "BrightnessApply", 20, "", ""},
    {"page of nine thumbnails", "ThumbnailPage", 30, "", ""},
    {"rotate Apply, quarter turn", "RotateApply/quarter", 10, "vips/rot", "vips/copy"},
    {"rotate Apply, quarter turn", "RotateApply/quarter", 10, "convert/-rotate", "convert/read"},
    {"rotate Apply, turn and mirror", "RotateApply/turnAndMirror", 10, "", ""},
};

class ToolsReporter : public benchsupport::BenchReporter {
public:
    // Call this only after RunSpecifiedBenchmarks, since ms reads the times the reporter gathered.
    // A missing time is -1 throughout.
    void printTable() const {
        std::printf("\n%-36s %9s %7s %-18s %10s %10s %7s\n", "path", "ours ms", "target",
                    "reference", "ref ms", "net ms", "ratio");
        for (const Line& line : kLines) {
            const double ours = ms(line.ours);
            std::printf("%-36s %9s %7.0f", line.label, text(ours).c_str(), line.targetMs);
            if (*line.reference == '\0') {
                std::printf(" %-18s %10s %10s %7s  %s\n", "-", "-", "-", "-", verdict(ours, line));
                continue;
            }
            const double theirs = ms(line.reference);
            const double base = ms(line.referenceBase);
            // Example: vips/linear 45.3 ms less vips/copy 40.1 ms gives a net of 5.2 ms; ours at
            // 10.4 ms then prints a ratio of 2.00.
            const double net = theirs < 0 || base < 0 ? -1 : theirs - base;
            std::printf(" %-18s %10s %10s", line.reference, text(theirs).c_str(),
                        theirs >= 0 && base >= 0 && net < 1 ? "noise" : text(net).c_str());
            // The net < 1 test also catches -1, so a missing reference never yields a ratio.
            if (ours < 0 || net < 1) {
                std::printf(" %7s  %s\n", "-", verdict(ours, line));
            } else {
                std::printf(" %7.2f  %s\n", ours / net, verdict(ours, line));
            }
        }
        std::printf(
            "net = the reference less its read-and-write step (noise: under 1 ms); "
            "ratio = ours / net\n");
    }

private:
    // By name; the processes' names also carry their minimum time.
    double ms(const char* name) const {
        // Benchmarks registered through the process lambda carry their MinTime in the run name, so
        // both name forms are tried in turn.
        for (const char* suffix : {"/real_time", "/min_time:3.000/real_time"}) {
            if (const std::optional<double> found =
                    BenchReporter::time(name + std::string(suffix))) {
                return *found;
            }
        }
        return -1.0;
    }
    static std::string text(double value) {
        char buffer[32];
        // A negative value selects "-" as the whole format string, so the value is never printed.
        std::snprintf(buffer, sizeof buffer, value < 0 ? "-" : "%.2f", value);
        return buffer;
    }
    static const char* verdict(double ours, const Line& line) {
        // An empty verdict is given when our own time is missing.
        return ours < 0 ? "" : ours <= line.targetMs ? "within target" : "OVER TARGET";
    }
};

// The first name found on PATH wins, so the versioned ImageMagick 6 names are preferred to a plain
// convert. The result is empty when none exists.
QString findProgram(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) {
            return path;
        }
    }
    return {};
}

void registerAll() {
    const auto ms = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    // Processes vary by tens of milliseconds from run to run: give them more runs.
    const auto process = [](benchmark::internal::Benchmark* b) {
        // benchsupport::minTime(3.0) is what puts min_time:3.000 into these run names, which ms
        // relies on.
        b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(benchsupport::minTime(3.0));
    };
    ms(benchmark::RegisterBenchmark("Pass/BrightnessContrast/preview", Pass, &g.previewHsv,
                                    brightnessContrast()));
    ms(benchmark::RegisterBenchmark("Pass/ColourBalance/preview", Pass, &g.previewHsv,
                                    colourBalance()));
    ms(benchmark::RegisterBenchmark("Pass/BrightnessContrast/working", Pass, &g.workingHsv,
                                    brightnessContrast()));
    ms(benchmark::RegisterBenchmark("Pass/ColourBalance/working", Pass, &g.workingHsv,
                                    colourBalance()));
    ms(benchmark::RegisterBenchmark("BrightnessApply", BrightnessApply));
    ms(benchmark::RegisterBenchmark("ThumbnailPage", ThumbnailPage));
    ms(benchmark::RegisterBenchmark("RotateApply/quarter", RotateApply, 90, false, false));
    ms(benchmark::RegisterBenchmark("RotateApply/turnAndMirror", RotateApply, -90, true, false));

    // Every vips run writes the same file in the temporary directory and overwrites the last one.
    const QString out = g_outDir + QStringLiteral("/out.v");
    process(benchmark::RegisterBenchmark("vips/copy", Process, &g_vips,
                                         QStringList{QStringLiteral("copy"), g_vipsFile, out}));
    process(benchmark::RegisterBenchmark(
        "vips/rot", Process, &g_vips,
        QStringList{QStringLiteral("rot"), g_vipsFile, out, QStringLiteral("d90")}));
    process(benchmark::RegisterBenchmark(
        "vips/linear", Process, &g_vips,
        QStringList{QStringLiteral("linear"), g_vipsFile, out, QStringLiteral("1.2"),
                    QStringLiteral("10"), QStringLiteral("--uchar")}));
    // Writing to null: leaves only the read, which is the step subtracted from the convert runs.
    process(benchmark::RegisterBenchmark("convert/read", Process, &g_convert,
                                         QStringList{g_ppm, QStringLiteral("null:")}));
    process(
        benchmark::RegisterBenchmark("convert/-rotate", Process, &g_convert,
                                     QStringList{g_ppm, QStringLiteral("-rotate"),
                                                 QStringLiteral("90"), QStringLiteral("null:")}));
    process(benchmark::RegisterBenchmark(
        "convert/-modulate", Process, &g_convert,
        QStringList{g_ppm, QStringLiteral("-modulate"), QStringLiteral("130,120"),
                    QStringLiteral("null:")}));
}

}  // namespace

int main(int argc, char** argv) {
    benchsupport::runUnderApplicationTunables(argv);
    // The offscreen platform lets QGuiApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // The application's home is a temporary directory that is removed when home goes out of scope
    // at the end of main.
    qputenv("PELMORA_HOME", home.path().toUtf8());
    QGuiApplication app(argc, argv);

    // The renditions as the editor holds them.
    const auto photo = COImage::create();
    // The screen-size rendition and the icon are taken back from the COImage after setting the
    // working picture, so they are sized as the editor holds them.
    photo->setModifyImage(benchsupport::makeSamplePhoto(kWorkingSize));
    g.working = photo->modifyImage();
    g.preview = photo->previewImage();
    g.icon = photo->iconImage();
    g.workingHsv = makeHsvCopy(g.working);
    g.previewHsv = makeHsvCopy(g.preview);
    const EffectCatalogue catalogue = EffectCatalogue::loadFromPackage();
    if (!catalogue.pages(0).isEmpty()) {
        // The first entry of page 0 is the first page of thumbnails.
        g.thumbnailPage = catalogue.pages(0).first();
    }
    // Exits before anything is registered, since every benchmark would otherwise read empty images
    // or fewer than nine names.
    if (g.working.size() != kWorkingSize || g.preview.isNull() || g.icon.isNull() ||
        g.thumbnailPage.size() != 9) {
        std::fprintf(stderr, "could not make the renditions or read the catalogue\n");
        return 1;
    }
    std::printf("working %dx%d, screen-size %dx%d, icon %dx%d\n", g.working.width(),
                g.working.height(), g.preview.width(), g.preview.height(), g.icon.width(),
                g.icon.height());

    g_outDir = home.path();
    g_ppm = home.filePath(QStringLiteral("photo.ppm"));
    g_vipsFile = home.filePath(QStringLiteral("photo.v"));
    g_vips = findProgram({"vips"});
    g_convert = findProgram({"convert-im6.q16", "convert-im6", "convert"});
    // The PPM feeds convert directly and is vips's input for making its own file.
    if (!g.working.save(g_ppm, "PPM")) {
        std::fprintf(stderr, "could not write %s\n", g_ppm.toUtf8().constData());
        return 1;
    }
    if (!g_vips.isEmpty() &&
        QProcess::execute(g_vips, {QStringLiteral("copy"), g_ppm, g_vipsFile}) != 0) {
        // A failed conversion leaves the vips benchmarks with an empty program, so they skip with
        // an error instead of timing a missing input.
        g_vips.clear();  // the vips references are then reported as skipped
    }

    // Must follow the path setup, since the argument lists copy g_ppm, g_vipsFile and g_outDir
    // now.
    registerAll();
    benchmark::Initialize(&argc, argv);
    ToolsReporter reporter;
    // Passing ToolsReporter makes every run's time available by name to printTable.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}

// Every effect of the catalogue, through the dispatch, on a 1201 x 901 picture (the working
// rendition's size) and on a 4000 x 3000 one, against ImageMagick's convert doing comparable
// operations on the same files.
//
// Targets: every effect at most 10 ms at 1201 x 901 (median over repetitions when asked for), no
// effect slower at 4000 x 3000 than 8 x its own 1201 x 901 time, and faster than its ImageMagick
// counterpart.
// convert runs as a process, so its time includes start-up and reading the file; a run that only
// reads the file ("read only") is timed too, and the ratios are taken against convert's time net
// of that run. At the end a table of all effect times and a table of ratios are printed.
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "factory/effects/EffectCatalogue.h"
#include "factory/effects/EffectDispatch.h"
#include "shell/image/ImageFiles.h"
#include "support/BenchMain.h"
#include "support/BenchReporter.h"
#include "support/ReferenceTool.h"
#include "support/SamplePhoto.h"

namespace {

struct Picture {
    QSize size;
    std::string label;  // "1201x901"
    QString path;       // the PPM file both sides read
    QImage image;       // the same file, decoded once
};

constexpr double kTargetMs = 10.0;
constexpr double kMaxRatio = 8.0;

std::vector<Picture> g_pictures;
QString g_convert;

// convert's counterparts of our effects; the empty operation only reads the file.
struct Counterpart {
    const char* effect;  // our catalogue name, or "" for the read-only run
    const char* label;
    QStringList arguments;
};

const std::vector<Counterpart>& counterparts() {
    static const std::vector<Counterpart> list{
        {"", "read only", {}},
        {"Invert Image", "-negate", {"-negate"}},
        {"Sepia", "-sepia-tone 80%", {"-sepia-tone", "80%"}},
        {"Blur", "-blur 0x2", {"-blur", "0x2"}},
        {"Black&White", "-colorspace gray", {"-colorspace", "gray"}},
        {"Solarize", "-solarize 31%", {"-solarize", "31%"}},
        {"Hue Blue", "-modulate 100,100,150", {"-modulate", "100,100,150"}},
    };
    return list;
}

void runEffect(benchmark::State& state, const QString& name, const Picture* picture) {
    // The first call loads the package masks the effect needs; that is not the effect's cost.
    if (!EffectDispatch::getResultImageInCurrentEffect(picture->image, name)) {
        state.SkipWithError("the effect gave no picture");
        return;
    }
    for (auto _ : state) {
        const std::optional<QImage> result =
            EffectDispatch::getResultImageInCurrentEffect(picture->image, name);
        benchmark::DoNotOptimize(result->constBits());
    }
}

void runConvert(benchmark::State& state, const QStringList& operation, const Picture* picture) {
    if (g_convert.isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed (Debian imagemagick)");
        return;
    }
    const QStringList arguments = QStringList{picture->path} + operation + QStringList{"null:"};
    for (auto _ : state) {
        if (!benchsupport::runReferenceTool(state, g_convert, arguments)) {
            return;
        }
    }
}

std::string effectKey(const QString& name, const Picture& picture) {
    return "Effect/" + name.toStdString() + "/" + picture.label;
}

std::string convertKey(const Counterpart& counterpart, const Picture& picture) {
    return std::string("convert/") + counterpart.label + "/" + picture.label;
}

// Prints as usual, then the table of effect times and the table of ratios.
class TableReporter : public benchsupport::BenchReporter {
public:
    void printTables(const QStringList& names) const {
        const Picture& small = g_pictures.front();
        const Picture& large = g_pictures.back();
        std::printf("\n%-20s", "effect (ms)");
        for (const Picture& picture : g_pictures) {
            std::printf(" %12s", picture.label.c_str());
        }
        std::printf(" %8s  %-5s  %-5s\n", "ratio", "10 ms", "8x");
        int slow = 0;
        int steep = 0;
        for (const QString& name : names) {
            std::printf("%-20s", name.toUtf8().constData());
            for (const Picture& picture : g_pictures) {
                std::printf("  ");
                printTime(time(effectKey(name, picture)));
            }
            const double smallMs = time(effectKey(name, small));
            const double largeMs = time(effectKey(name, large));
            const bool both = smallMs > 0 && largeMs > 0;
            if (both) {
                std::printf(" %8.1f", largeMs / smallMs);
            } else {
                std::printf(" %8s", "-");
            }
            const char* fast = smallMs < 0 ? "-" : smallMs <= kTargetMs ? "yes" : "NO";
            const char* scales = !both ? "-" : largeMs <= kMaxRatio * smallMs ? "yes" : "NO";
            slow += *fast == 'N';
            steep += *scales == 'N';
            std::printf("  %-5s  %-5s\n", fast, scales);
        }
        std::printf(
            "ratio = %s time / %s time; targets: at most %.0f ms at %s, ratio at most %.0f\n",
            large.label.c_str(), small.label.c_str(), kTargetMs, small.label.c_str(), kMaxRatio);
        std::printf("%d effects over %.0f ms, %d over a ratio of %.0f\n", slow, kTargetMs, steep,
                    kMaxRatio);
        std::printf("\n%-14s %-22s %-9s %10s %10s %10s %8s\n", "effect", "convert", "size",
                    "ours ms", "convert ms", "net ms", "ratio");
        for (const Picture& picture : g_pictures) {
            const double read = time(convertKey(counterparts().front(), picture));
            for (const Counterpart& counterpart : counterparts()) {
                if (*counterpart.effect == '\0') {
                    continue;
                }
                const double ours = time(effectKey(QString::fromUtf8(counterpart.effect), picture));
                const double theirs = time(convertKey(counterpart, picture));
                const double net = theirs < 0 || read < 0 ? -1.0 : std::max(0.01, theirs - read);
                std::printf("%-14s %-22s %-9s", counterpart.effect, counterpart.label,
                            picture.label.c_str());
                printTime(ours);
                printTime(theirs);
                printTime(net);
                if (ours < 0 || net < 0) {
                    std::printf(" %8s\n", "-");
                } else {
                    std::printf(" %8.2f%s\n", ours / net, ours < net ? "" : "  SLOWER");
                }
            }
        }
        std::printf("ratio = ours / (convert - convert read only); below 1 is faster\n");
    }

private:
    // The time of a registered benchmark in ms, or -1 when it failed or did not run.
    double time(const std::string& name) const {
        return BenchReporter::time(name + "/real_time").value_or(-1.0);
    }
    static void printTime(double ms) {
        if (ms < 0) {
            std::printf(" %10s", "-");
        } else {
            std::printf(" %10.2f", ms);
        }
    }
};

QString findConvert() {
    // Debian's own name first: a plain "convert" on the path may be a wrapper around it.
    for (const char* name : {"convert-im6.q16", "convert-im6", "convert"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) {
            return path;
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    benchsupport::runUnderApplicationTunables(argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("PELMORA_HOME", home.path().toUtf8());
    QGuiApplication app(argc, argv);
    g_convert = findConvert();

    for (const QSize size : {QSize(1201, 901), QSize(4000, 3000)}) {
        Picture picture;
        picture.size = size;
        picture.label = std::to_string(size.width()) + "x" + std::to_string(size.height());
        picture.path = home.filePath(QStringLiteral("photo_%1.ppm").arg(size.width()));
        if (!benchsupport::makeSamplePhoto(size).save(picture.path, "PPM")) {
            std::fprintf(stderr, "could not write %s\n", picture.path.toUtf8().constData());
            return 1;
        }
        picture.image = loadImageFromDocWithFullPath(picture.path);
        if (picture.image.size() != size) {
            std::fprintf(stderr, "could not read %s\n", picture.path.toUtf8().constData());
            return 1;
        }
        g_pictures.push_back(std::move(picture));
    }

    QStringList names = EffectCatalogue::loadFromPackage().allNames();
    names.removeAll(QStringLiteral("Normal"));
    if (names.isEmpty()) {
        std::fprintf(stderr, "the effect catalogue is empty\n");
        return 1;
    }
    for (const Picture& picture : g_pictures) {
        for (const QString& name : names) {
            const std::string key = effectKey(name, picture);
            benchmark::RegisterBenchmark(key.c_str(), runEffect, name, &picture)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        for (const Counterpart& counterpart : counterparts()) {
            const std::string key = convertKey(counterpart, picture);
            benchmark::RegisterBenchmark(key.c_str(), runConvert, counterpart.arguments, &picture)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }

    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTables(names);
    benchmark::Shutdown();
    return 0;
}

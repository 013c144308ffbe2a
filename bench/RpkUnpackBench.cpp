// Unpacking a downloaded resource pack, laid out as packs come: hundreds of small entries (icon
// PNGs with their JSON descriptions) and a few large pictures of photo-like detail, deflated.
// RpkZipExtractor unpacks it with all its checks, against Info-ZIP's unzip on the same file in
// the same run (the floor). Target: at most 1.5 times unzip's time (the printed ratio).
//
// A pack of large pictures only would time little but inflating and writing, which both do
// alike; the many small entries also weigh what each entry costs (checks, folders, opening and
// closing files).
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include "ResourceFixtures.h"
#include "download/install/RpkZipExtractor.h"
#include "support/BenchMain.h"
#include "support/ReferenceTool.h"

namespace {

constexpr int kItems = 300;  // each an icon PNG and a JSON description
constexpr int kLargePictures = 4;
constexpr int kLargePictureBytes = 2 * 1024 * 1024;
constexpr int kFiles = 2 * kItems + kLargePictures;

QString g_pack;
QString g_workDir;

QString freshFolder(const char* name) {
    const QString folder = g_workDir + QLatin1Char('/') + QLatin1String(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

QByteArray itemJson(int i) {
    return QStringLiteral(R"({"id": "item%1", "name": "Sticker %1", "icon": "icons/i%1.png",
  "category": "stickers", "price": 0, "version": 3, "tags": ["party", "summer", "hat"],
  "anchor": {"x": 0.5, "y": 0.62}, "scale": {"min": 0.2, "max": 4.0}})")
        .arg(i, 3, 10, QLatin1Char('0'))
        .toUtf8();
}

QList<rpkfixtures::ZipEntry> realisticPack() {
    QList<rpkfixtures::ZipEntry> entries;
    for (int i = 0; i < kItems; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        entries.append({QStringLiteral("icons/i%1.png").arg(number),
                        rpkfixtures::picturePng(number, QColor::fromHsv(i % 360, 160, 220))});
        entries.append({QStringLiteral("items/i%1.json").arg(number), itemJson(i)});
    }
    for (int i = 0; i < kLargePictures; ++i) {
        entries.append({QStringLiteral("pictures/p%1.png").arg(i),
                        rpkfixtures::detailedPng(i, kLargePictureBytes)});
    }
    return entries;
}

void UnpackPack(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = freshFolder("ours");
        state.ResumeTiming();
        const RpkZipExtractor::Result result = RpkZipExtractor::unpackFile(g_pack, folder);
        if (!result.ok || result.files != kFiles) {
            state.SkipWithError("the pack did not unpack");
            return;
        }
    }
}
BENCHMARK(UnpackPack)->Unit(benchmark::kMillisecond)->UseRealTime();

void UnzipReference(benchmark::State& state) {
    const QString unzip =
        benchsupport::findReferenceTool(state, QStringLiteral("unzip"), "unzip", "unzip");
    if (unzip.isEmpty()) {
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = freshFolder("unzip");
        state.ResumeTiming();
        if (!benchsupport::runReferenceTool(state, unzip,
                                            {QStringLiteral("-qq"), QStringLiteral("-o"), g_pack,
                                             QStringLiteral("-d"), folder})) {
            return;
        }
    }
}
BENCHMARK(UnzipReference)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string kUnzipStart = benchsupport::registerIdleStart(
    "UnzipStart", QStringLiteral("unzip"), "unzip", "unzip", {QStringLiteral("-v")});

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Gui,
         .prepare =
             [](const QString& sandboxPath) {
                 g_workDir = sandboxPath;
                 const QByteArray zip = rpkfixtures::zipArchive(realisticPack());
                 g_pack = sandboxPath + QStringLiteral("/pack.zip");
                 QFile file(g_pack);
                 if (zip.isEmpty() || !file.open(QIODevice::WriteOnly) ||
                     file.write(zip) != zip.size()) {
                     return QStringLiteral("could not write the pack");
                 }
                 return QString();
             },
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "UnpackPack/real_time",
                 .oursLabel = "Unpack a pack of 604 files (300 icons, 300 JSON, 4 large pictures)",
                 .targetMs = std::nullopt,
                 .reference = "UnzipReference/real_time",
                 .referenceLabel = "unzip, the floor (target ratio 1.5 or less)",
                 .decimals = 2,
                 .referenceStart = kUnzipStart,
             },
         .interleavedRepetitions = 5});
}

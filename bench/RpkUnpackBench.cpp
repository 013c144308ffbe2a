// Unpacking a downloaded resource pack: a 20 MB ZIP of 200 pictures (photo-like detail, deflated
// as packs come), unpacked by RpkZipExtractor with all its checks, against Info-ZIP's unzip on
// the same file in the same run. Target: at most 1.5 times unzip's time (the printed ratio).
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include "ResourceFixtures.h"
#include "download/RpkZipExtractor.h"
#include "support/BenchMain.h"
#include "support/ReferenceTool.h"

namespace {

constexpr int kPictures = 200;
constexpr int kPictureBytes = 100 * 1024;

QString g_pack;
QString g_workDir;

QString freshFolder(const char* name) {
    const QString folder = g_workDir + QLatin1Char('/') + QLatin1String(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

void UnpackPack(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = freshFolder("ours");
        state.ResumeTiming();
        const RpkZipExtractor::Result result = RpkZipExtractor::unpackFile(g_pack, folder);
        if (!result.ok || result.files != kPictures) {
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

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Gui,
         .prepare =
             [](const QString& sandboxPath) {
                 g_workDir = sandboxPath;
                 QList<rpkfixtures::ZipEntry> entries;
                 for (int i = 0; i < kPictures; ++i) {
                     entries.append(
                         {QStringLiteral("pictures/p%1.png").arg(i, 3, 10, QLatin1Char('0')),
                          rpkfixtures::detailedPng(i, kPictureBytes)});
                 }
                 const QByteArray zip = rpkfixtures::zipArchive(entries);
                 g_pack = sandboxPath + QStringLiteral("/pack.zip");
                 QFile file(g_pack);
                 if (zip.isEmpty() || !file.open(QIODevice::WriteOnly) ||
                     file.write(zip) != zip.size()) {
                     return QStringLiteral("could not write the pack");
                 }
                 return QString();
             },
         .ratio = benchsupport::BenchReporter::RatioLine{
             .ours = "UnpackPack/real_time",
             .oursLabel = "Unpack 20 MB pack of 200 pictures",
             .targetMs = std::nullopt,
             .reference = "UnzipReference/real_time",
             .referenceLabel = "unzip (target ratio 1.5 or less)",
         }});
}

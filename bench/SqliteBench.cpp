// Reading an album's worth of photo rows as maps: "select * from pelmora_photo" over 2,000 rows
// of the packaged schema, through the shared connection on a seeded database. Warm: the file is
// in the page cache after the first iteration.
#include <benchmark/benchmark.h>

#include "shell/storage/BaseMgrService.h"
#include "support/AlbumStoreSeed.h"
#include "support/BenchMain.h"

namespace {

constexpr int kAlbumCount = 12;
constexpr int kPhotoCount = 2000;

void ReadPhotoRows(benchmark::State& state) {
    BaseMgrService service;
    const QString query = QStringLiteral("select * from pelmora_photo");
    for (auto _ : state) {
        const auto rows = service.executeQuery(query);
        if (!rows || rows->size() != kPhotoCount) {
            state.SkipWithError("the query failed");
            return;
        }
        benchmark::DoNotOptimize(rows->constData());
    }
    state.counters["rows"] = kPhotoCount;
}
BENCHMARK(ReadPhotoRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv, {.prepare = [](const QString&) {
            return benchsupport::seedAlbumStore(kAlbumCount, kPhotoCount)
                       ? QString()
                       : QStringLiteral("could not fill the photo table");
        }});
}

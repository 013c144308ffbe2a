// The album store's reads over a library of 24 albums and 5,000 photos, the size a heavy user
// reaches: loading every album with its photos (home screen, target under 50 ms), one album's
// photos in each sort order (album browser, under 5 ms) and a keyword search in one album (under
// 20 ms). RawSqliteReference runs the same statements as the full load straight through the
// SQLite C API on its own connection, reading every column once, so the ratio printed at the end
// shows what building records costs on top of SQLite itself (target: at most 1.5). Nine
// repetitions run interleaved unless the command line sets repetitions, and the ratio is taken
// between medians. ImportTwelveMegapixelPhoto files a
// generated 4000 x 3000 JPEG into an album end to end: row, photo folder and its three renditions
// (under 400 ms); the photo is deleted again outside the timing, so the library keeps its size.
//
// Every benchmark uses the AlbumStore fixture over one database, which main() fills once in the
// sandbox it sets up. Warm: the file is in the page cache after the first iteration.
#include <QDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "album/store/AlbumDBService.h"
#include "album/store/AlbumService.h"
#include "platform/core/Sandbox.h"
#include "shell/image/COImage.h"
#include "support/AlbumStoreSeed.h"
#include "support/BenchMain.h"
#include "support/SamplePhoto.h"

namespace {

using benchsupport::kSeedAlbumCount;
using benchsupport::kSeedPhotoCount;

// The library is filed once, before the benchmarks, by main().
class AlbumStore : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State& state) override {
        static_cast<void>(state);
        // A new service points the shared connection at the sandbox's database.
        BaseMgrService reopen;
    }

protected:
    static AlbumDBService& db() { return AlbumDBService::sharedAlbumDBService(); }

    // The cid of an album in the middle of the list, holding kSeedPhotoCount / kSeedAlbumCount
    // photos.
    static int middleAlbumCid() { return kSeedAlbumCount / 2; }
};

BENCHMARK_DEFINE_F(AlbumStore, LoadAllAlbumsWithPhotos)(benchmark::State& state) {
    for (auto _ : state) {
        const AlbumDBService::AlbumList albums = db().getAllCategoryAlbumsWithPhotos(true);
        if (albums.size() != kSeedAlbumCount || !albums.first()->photos()) {
            state.SkipWithError("the albums did not load");
            return;
        }
        benchmark::DoNotOptimize(albums.constData());
    }
    state.counters["photos"] = kSeedPhotoCount;
}
BENCHMARK_REGISTER_F(AlbumStore, LoadAllAlbumsWithPhotos)->Unit(benchmark::kMillisecond);

// The argument is the album's sort type: 0 title, 1 created, 2 modified, 3 stars.
BENCHMARK_DEFINE_F(AlbumStore, AlbumPhotosInSortOrder)(benchmark::State& state) {
    const int sortType = static_cast<int>(state.range(0));
    qsizetype count = 0;
    for (auto _ : state) {
        const AlbumDBService::PhotoList photos =
            db().getPhotosOfAlbumCategoryOrderBy(middleAlbumCid(), sortType);
        count = photos.size();
        benchmark::DoNotOptimize(photos.constData());
    }
    if (count == 0) {
        state.SkipWithError("the album was empty");
    }
    state.counters["photos"] = static_cast<double>(count);
}
BENCHMARK_REGISTER_F(AlbumStore, AlbumPhotosInSortOrder)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(AlbumStore, KeywordSearch)(benchmark::State& state) {
    qsizetype count = 0;
    for (auto _ : state) {
        const AlbumDBService::PhotoList photos = db().getPhotosOfCategoryAlbumOrderByWithKeyword(
            middleAlbumCid(), 0, QStringLiteral("Beach"));
        count = photos.size();
        benchmark::DoNotOptimize(photos.constData());
    }
    if (count == 0) {
        state.SkipWithError("the search found nothing");
    }
    state.counters["found"] = static_cast<double>(count);
}
BENCHMARK_REGISTER_F(AlbumStore, KeywordSearch)->Unit(benchmark::kMillisecond);

// The sample photo, written once per process into the sandbox's tmp folder; empty when it
// cannot be written.
QString twelveMegapixelPhoto() {
    static const QString path = [] {
        const QString file =
            QDir(platform::Sandbox::tmpPath()).filePath(QStringLiteral("12mp.jpg"));
        return benchsupport::writeSamplePhoto(file) ? file : QString();
    }();
    return path;
}

BENCHMARK_DEFINE_F(AlbumStore, ImportTwelveMegapixelPhoto)(benchmark::State& state) {
    const QString source = twelveMegapixelPhoto();
    const auto album = db().getAlbumOfCategoryByIDWithPhotos(middleAlbumCid(), false);
    if (source.isEmpty() || !album) {
        state.SkipWithError("could not prepare the album store or the photo");
        return;
    }
    AlbumService service;
    for (auto _ : state) {
        const auto image = COImage::create();
        if (!image->setOriginImageWithFile(source) || !service.importPhotoIntoAlbum(image, album)) {
            state.SkipWithError("the photo could not be filed");
            return;
        }
        state.PauseTiming();
        if (!service.deletePhoto(image->photo())) {
            state.SkipWithError("the filed photo could not be deleted");
            return;
        }
        state.ResumeTiming();
    }
}
BENCHMARK_REGISTER_F(AlbumStore, ImportTwelveMegapixelPhoto)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Steps through every row of sql on connection, touching each column as its storage class.
bool readEveryColumn(sqlite3* connection, const char* sql, int cid, std::size_t& bytes) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) != SQLITE_OK) {
        return false;
    }
    if (cid > 0) {
        sqlite3_bind_int(statement, 1, cid);
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(statement, c) == SQLITE_INTEGER) {
                bytes += static_cast<std::size_t>(sqlite3_column_int(statement, c) & 1);
            } else if (const unsigned char* text = sqlite3_column_text(statement, c)) {
                bytes += std::string(reinterpret_cast<const char*>(text)).size();
            }
        }
    }
    sqlite3_finalize(statement);
    return step == SQLITE_DONE;
}

BENCHMARK_DEFINE_F(AlbumStore, RawSqliteReference)(benchmark::State& state) {
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(BaseMgrService::databasePath().toUtf8().constData(), &connection,
                        SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(connection);
        state.SkipWithError("could not open the album store");
        return;
    }
    const std::string albumsSql =
        "SELECT * FROM pelmora_album as a, trevask_condition as con, trevask_category as cate "
        "where a.aconID = con.aconID and con.cid = cate.cid and con.actype = 0 order by a.sNumber";
    for (auto _ : state) {
        std::size_t bytes = 0;
        bool ok = readEveryColumn(connection, albumsSql.c_str(), 0, bytes);
        for (int a = 1; a <= kSeedAlbumCount && ok; ++a) {
            // The albums' own sort columns, as the full load uses them.
            const std::string sql =
                "select * from pelmora_photo where cid = ? and isTemp = 0 order by " +
                AlbumDBService::photoOrderClause(a % 4, AlbumDBService::PhotoOrder::HighestFirst)
                    .toStdString();
            ok = readEveryColumn(connection, sql.c_str(), a, bytes);
        }
        if (!ok) {
            state.SkipWithError("a statement failed");
            break;
        }
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(connection);
}
BENCHMARK_REGISTER_F(AlbumStore, RawSqliteReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.prepare =
             [](const QString&) {
                 return benchsupport::seedAlbumStore()
                            ? QString()
                            : QStringLiteral("could not fill the album store");
             },
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "AlbumStore/LoadAllAlbumsWithPhotos",
                 .oursLabel = "LoadAllAlbumsWithPhotos",
                 .targetMs = 50,
                 .reference = "AlbumStore/RawSqliteReference",
                 .referenceLabel = "raw SQLite",
                 .decimals = 2,
             },
         .interleavedRepetitions = 9});
}

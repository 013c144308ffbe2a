// The album store's reads over a library of 24 albums and 5,000 photos, the size a heavy user
// reaches: loading every album with its photos (home screen, target under 50 ms), one album's
// photos in each sort order (album browser, under 5 ms) and a keyword search in one album (under
// 20 ms). RawSqliteReference runs the same statements as the full load straight through the
// SQLite C API on its own connection, reading every column once, so the ratio printed at the end
// shows what building records costs on top of SQLite itself. ImportTwelveMegapixelPhoto files a
// generated 4000 x 3000 JPEG into an album end to end: row, photo folder and its three renditions
// (under 400 ms); the photo is deleted again outside the timing, so the library keeps its size.
//
// Every benchmark uses the AlbumStore fixture: one seeded database, filled once per process, in
// the sandbox that main() sets up. Warm: the file is in the page cache after the first iteration.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "album/AlbumDBService.h"
#include "album/AlbumService.h"
#include "platform/Sandbox.h"
#include "shell/COImage.h"
#include "shell/SqlTransaction.h"

namespace {

constexpr int kAlbumCount = 24;
constexpr int kPhotoCount = 5000;

class AlbumStore : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State& state) override {
        static_cast<void>(state);
        // A new service points the shared connection at the sandbox's database (seeding it).
        BaseMgrService reopen;
        if (!filled()) {
            filled() = fill();
        }
    }

protected:
    static AlbumDBService& db() { return AlbumDBService::sharedAlbumDBService(); }

    // The cid of an album in the middle of the list, holding kPhotoCount / kAlbumCount photos.
    static int middleAlbumCid() { return kAlbumCount / 2; }

    static bool& filled() {
        static bool done = false;
        return done;
    }

    // Dates one minute apart from the start of 2011, in the records' text form.
    static QString minuteText(int minute) {
        const QDateTime start(QDate(2011, 1, 1), QTime(0, 0), QTimeZone::utc());
        return AlbumPhotoDO::dateText(start.addSecs(60LL * minute));
    }

private:
    // Albums and photos filed with the store's own statements, keys predicted as largest + 1.
    static bool fill() {
        if (db().getMaxPhotoID() > 0) {
            return true;
        }
        SqlTransaction transaction(db().connection());
        if (!transaction.isActive()) {
            return false;
        }
        const QStringList tags{"beach",    "family", "city walk", "mountain",
                               "birthday", "snow",   "garden"};
        for (int a = 1; a <= kAlbumCount; ++a) {
            AlbumFolderDO album;
            album.setAlbumTitle(QStringLiteral("Album %1").arg(a));
            album.setDescrption(QStringLiteral(""));
            album.setPass(QStringLiteral(""));
            album.setACreateDate(minuteText(a));
            album.setAModifyDate(minuteText(a));
            album.setColorType(QStringLiteral("Wood"));
            album.setSortType(a % 4);
            album.setSortNumber(a);
            album.setCID(db().getMaxCategoryID() + 1);
            album.setAconID(db().getMaxConditionID() + 1);
            album.setAlbumID(db().getMaxAlbumID() + 1);
            album.setAPath(QStringLiteral("A%1").arg(album.albumID(), 8, 10, QLatin1Char('0')));
            if (!db().insertAlbumCategory(album) || !db().insertAlbumCondition(album) ||
                !db().insertAlbum(album)) {
                return false;
            }
        }
        for (int p = 1; p <= kPhotoCount; ++p) {
            AlbumPhotoDO photo;
            const int album = (p - 1) % kAlbumCount + 1;  // keys of the three rows are equal
            const QString name = QStringLiteral("P%1").arg(p, 8, 10, QLatin1Char('0'));
            photo.setPID(p);
            photo.setAID(album);
            photo.setCid(album);
            photo.setPTitle(name);
            photo.setPCreateDate(minuteText(p));
            photo.setPModifyDate(minuteText((p * 7919) % kPhotoCount));
            photo.setPOriginFilepath(name + QStringLiteral("/origin.jpg"));
            photo.setPlatitude(QStringLiteral("48.858370"));
            photo.setPlongitude(QStringLiteral("2.294481"));
            photo.setAttribute_01(QStringLiteral("0"));
            photo.setPTag(tags[p % tags.size()]);
            photo.setPDescription(QStringLiteral("Afternoon %1 with friends").arg(p));
            photo.setPStar(QString::number(p % 6));
            if (!db().insertPhoto(photo) || !db().updatePhoto(photo)) {
                return false;
            }
        }
        return transaction.commit();
    }
};

BENCHMARK_DEFINE_F(AlbumStore, LoadAllAlbumsWithPhotos)(benchmark::State& state) {
    if (!filled()) {
        state.SkipWithError("could not fill the album store");
        return;
    }
    for (auto _ : state) {
        const AlbumDBService::AlbumList albums = db().getAllCategoryAlbumsWithPhotos(true);
        if (albums.size() != kAlbumCount || !albums.first()->photos()) {
            state.SkipWithError("the albums did not load");
            return;
        }
        benchmark::DoNotOptimize(albums.constData());
    }
    state.counters["photos"] = kPhotoCount;
}
BENCHMARK_REGISTER_F(AlbumStore, LoadAllAlbumsWithPhotos)->Unit(benchmark::kMillisecond);

// The argument is the album's sort type: 0 title, 1 created, 2 modified, 3 stars.
BENCHMARK_DEFINE_F(AlbumStore, AlbumPhotosInSortOrder)(benchmark::State& state) {
    if (!filled()) {
        state.SkipWithError("could not fill the album store");
        return;
    }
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
    if (!filled()) {
        state.SkipWithError("could not fill the album store");
        return;
    }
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

// A photo-like 4000 x 3000 JPEG (gradient, shapes and grain, so it has a camera file's detail),
// written once per process into the sandbox's tmp folder; empty when it cannot be written.
QString twelveMegapixelPhoto() {
    static const QString path = [] {
        const QString file =
            QDir(platform::Sandbox::tmpPath()).filePath(QStringLiteral("12mp.jpg"));
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 3000);
        sky.setColorAt(0, QColor(70, 130, 200));
        sky.setColorAt(1, QColor(230, 190, 120));
        painter.fillRect(image.rect(), sky);
        QRandomGenerator random(42);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 400; ++i) {
            painter.setBrush(QColor::fromRgb(random.generate() | 0xff000000u));
            painter.drawEllipse(QPointF(random.bounded(4000), random.bounded(3000)),
                                random.bounded(20, 300), random.bounded(20, 300));
        }
        painter.end();
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grain = static_cast<int>(random.bounded(17)) - 8;
                line[x] = qRgb(qBound(0, qRed(line[x]) + grain, 255),
                               qBound(0, qGreen(line[x]) + grain, 255),
                               qBound(0, qBlue(line[x]) + grain, 255));
            }
        }
        return QDir().mkpath(QFileInfo(file).path()) && image.save(file, "JPEG", 92) ? file
                                                                                     : QString();
    }();
    return path;
}

BENCHMARK_DEFINE_F(AlbumStore, ImportTwelveMegapixelPhoto)(benchmark::State& state) {
    const QString source = twelveMegapixelPhoto();
    const auto album = db().getAlbumOfCategoryByIDWithPhotos(middleAlbumCid(), false);
    if (!filled() || source.isEmpty() || !album) {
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
    if (!filled() || sqlite3_open_v2(BaseMgrService::databasePath().toUtf8().constData(),
                                     &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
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
        for (int a = 1; a <= kAlbumCount && ok; ++a) {
            // The albums' own sort columns, as the full load uses them.
            const std::string sql =
                "select * from pelmora_photo where cid = ? and isTemp = 0 order by " +
                AlbumDBService::sortColumn(a % 4).toStdString() + " desc";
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

// Prints as usual and keeps each benchmark's time per iteration for the summary.
class TargetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printSummary() const {
        const auto load = m_times.find("AlbumStore/LoadAllAlbumsWithPhotos");
        const auto raw = m_times.find("AlbumStore/RawSqliteReference");
        if (load == m_times.end() || raw == m_times.end() || raw->second <= 0) {
            std::printf("ratio: not available (a benchmark was skipped or filtered out)\n");
            return;
        }
        std::printf(
            "LoadAllAlbumsWithPhotos %.2f ms (target 50 ms), raw SQLite %.2f ms, "
            "ratio %.2f\n",
            load->second, raw->second, load->second / raw->second);
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("PELMORA_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    SqliteWrapper::getInstense().close();
    return 0;
}

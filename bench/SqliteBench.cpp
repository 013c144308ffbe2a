// Reading an album's worth of photo rows as maps: "select * from pelmora_photo" over 2,000 rows
// of the packaged schema, through the shared connection on a seeded database. Warm: the file is
// in the page cache after the first iteration.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "shell/BaseMgrService.h"
#include "shell/SqlTransaction.h"

namespace {

constexpr int kPhotoCount = 2000;

bool insertPhotos(BaseMgrService& service) {
    SqlTransaction transaction(service.connection());
    const QString insert = QStringLiteral(
        "insert into pelmora_photo(aID, pCreateDate, pModifyDate, pOriginFilepath, pTitle, cid, "
        "eid, isTemp, platitude, plongitude, attribute_01) values(?,?,?,?,?,?,?,?,?,?,?)");
    for (int photo = 1; photo <= kPhotoCount && transaction.isActive(); ++photo) {
        const QString name = QStringLiteral("P%1").arg(photo, 8, 10, QLatin1Char('0'));
        const QString date = QStringLiteral("2011-05-%1 10:22:11 +0000")
                                 .arg(photo % 28 + 1, 2, 10, QLatin1Char('0'));
        if (!service.executeNonQuery(insert, photo % 12 + 1, date, date,
                                     name + QStringLiteral("/origin.jpg"), name, photo % 12 + 1, 0,
                                     false, QStringLiteral("48.858370"), QStringLiteral("2.294481"),
                                     QStringLiteral("0")) ||
            !service.executeNonQuery(
                QStringLiteral("update pelmora_photo set pTag = ?, pDescription = ?, pStar = ? "
                               "where pID = ?"),
                QStringLiteral("holiday beach"), QStringLiteral("An afternoon by the sea"),
                QString::number(photo % 6), photo)) {
            return false;
        }
    }
    return transaction.commit();
}

void ReadPhotoRows(benchmark::State& state) {
    QTemporaryDir home;
    qputenv("PELMORA_HOME", home.path().toUtf8());
    BaseMgrService service;
    if (!insertPhotos(service)) {
        state.SkipWithError("could not fill the photo table");
        return;
    }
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
    SqliteWrapper::getInstense().close();
}
BENCHMARK(ReadPhotoRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "shell/storage/BaseMgrService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

#include <atomic>
#include <utility>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

namespace {

// The tables every main database has had; later tables are not asked for, so an older file
// never counts as damaged.
const QStringList kMainTables = {
    QStringLiteral("pelmora_photo"),      QStringLiteral("pelmora_album"),
    QStringLiteral("trevask_category"),   QStringLiteral("trevask_condition"),
    QStringLiteral("pelmora_album_sort"), QStringLiteral("pelmora_setting"),
};

QString g_damagedDatabaseCopy;
std::atomic<int> g_damagedDatabaseReplacements = 0;
// The main database was found sound (or put in place fresh) when the connection came to it.
bool g_databaseFoundSound = false;

// Where a clean end notes the main database as it left it.
QString leftSoundStampPath() {
    return platform::Sandbox::cachesPath() + QStringLiteral("/db.sqlite.left");
}

// Size, modification time and file number: what any change to the file, or another file in its
// place, changes.
std::optional<QByteArray> fileStamp(const QString& path) {
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return QByteArray::number(qint64(info.st_size)) + ' ' +
           QByteArray::number(qint64(info.st_mtim.tv_sec)) + ' ' +
           QByteArray::number(qint64(info.st_mtim.tv_nsec)) + ' ' +
           QByteArray::number(quint64(info.st_ino));
}

// The database's stamp and its write-ahead log's: commits since the stamp may sit in the log
// alone. A missing or empty log holds nothing.
std::optional<QByteArray> databaseStamp(const QString& path) {
    std::optional<QByteArray> stamp = fileStamp(path);
    if (!stamp) {
        return std::nullopt;
    }
    const std::optional<QByteArray> log = fileStamp(path + QStringLiteral("-wal"));
    return *stamp + " log " + (log && !log->startsWith("0 ") ? *log : QByteArray("none"));
}

bool leftSoundAsItIs(const QString& path) {
    QFile stamp(leftSoundStampPath());
    constexpr qint64 kStampMaxBytes = 256;
    if (!stamp.open(QIODevice::ReadOnly)) {
        return false;
    }
    const std::optional<QByteArray> now = databaseStamp(path);
    return now && stamp.read(kStampMaxBytes) == *now;
}

}  // namespace

BaseMgrService::BaseMgrService() : m_connection(SqliteWrapper::getInstense()) {
    const QString path = databasePath();
    const QString seed =
        platform::Bundle::main().pathForResource(QStringLiteral("db"), QStringLiteral("sqlite"));
    if (!QFileInfo::exists(path)) {
        static_cast<void>(seedDatabase(seed, path));
    }
    const bool reopening = m_connection.filePath() == path;
    // Never create an empty database in place of a missing seed: with the file absent the open
    // fails (and logs), statements fail cleanly, and the next start seeds again.
    if (m_connection.open(path, SqliteWrapper::OpenMode::ExistingOnly) && !reopening) {
        // The check reads the whole file; a file exactly as a clean end left it is not read again.
        g_databaseFoundSound = leftSoundAsItIs(path) || replaceWhenDamaged(seed, path);
    }
    if (g_databaseFoundSound && m_connection.filePath() == path) {
        static_cast<void>(m_connection.useWriteAheadLog());  // else commits wait for the disk
    }
}

void BaseMgrService::noteDatabaseLeftSound() {
    const QString path = databasePath();
    if (SqliteWrapper::getInstense().filePath() != path) {
        return;  // not used by this process: a note of an earlier end still holds or not
    }
    if (g_databaseFoundSound) {
        // A file of an earlier version switches to a write-ahead log now that nothing else
        // reads it; the file alone then holds everything (a log still in use makes the next
        // start check).
        SqliteWrapper& connection = SqliteWrapper::getInstense();
        static_cast<void>(connection.switchToWriteAheadLog());
        static_cast<void>(connection.copyLogIntoFile());
    }
    const std::optional<QByteArray> stamp = databaseStamp(path);
    if (!g_databaseFoundSound || !stamp) {
        QFile::remove(leftSoundStampPath());
        return;
    }
    QSaveFile file(leftSoundStampPath());
    if (!QDir().mkpath(platform::Sandbox::cachesPath()) || !file.open(QIODevice::WriteOnly) ||
        file.write(*stamp) != stamp->size() || !file.commit()) {
        platform::log(QStringLiteral("Error: cannot note the database's state in %1")
                          .arg(leftSoundStampPath()));
    }
}

bool BaseMgrService::replaceWhenDamaged(const QString& seedPath, const QString& databasePath) {
    const std::optional<QString> damage = m_connection.findDamage(kMainTables);
    if (!damage) {
        return true;
    }
    if (seedPath.isEmpty() || !QFileInfo(seedPath).isFile()) {
        platform::log(QStringLiteral("SQLite Damaged: %1 (%2); no packaged database to replace it")
                          .arg(databasePath, *damage));
        return false;
    }
    m_connection.close();  // a log copier too: nothing writes the file while it is moved
    const QString aside = SqliteWrapper::keepDamagedFileAside(databasePath);
    bool replaced = false;
    if (!aside.isEmpty()) {
        platform::log(QStringLiteral("SQLite Damaged: %1 (%2); kept as %3, a fresh database "
                                     "takes its place")
                          .arg(databasePath, *damage, aside));
        g_damagedDatabaseCopy = aside;
        ++g_damagedDatabaseReplacements;
        replaced = seedDatabase(seedPath, databasePath);
    }
    static_cast<void>(m_connection.open(databasePath, SqliteWrapper::OpenMode::ExistingOnly));
    return replaced;
}

QString BaseMgrService::takeDamagedDatabaseCopy() {
    return std::exchange(g_damagedDatabaseCopy, QString());
}

int BaseMgrService::damagedDatabaseReplacements() {
    return g_damagedDatabaseReplacements;
}

BaseMgrService::~BaseMgrService() = default;

QString BaseMgrService::databasePath() {
    return platform::Sandbox::documentsPath() + QStringLiteral("/db.sqlite");
}

bool BaseMgrService::seedDatabase(const QString& seedPath, const QString& databasePath) {
    if (seedPath.isEmpty() || !QFileInfo(seedPath).isFile()) {
        platform::log(
            QStringLiteral("SQLite Seed Failed: no packaged database for %1").arg(databasePath));
        return false;
    }
    QFile seed(seedPath);
    if (!seed.open(QIODevice::ReadOnly)) {
        platform::log(QStringLiteral("SQLite Seed Failed: cannot read %1: %2")
                          .arg(seedPath, seed.errorString()));
        return false;
    }
    if (!QDir().mkpath(QFileInfo(databasePath).absolutePath())) {
        platform::log(
            QStringLiteral("SQLite Seed Failed: cannot make the folder of %1").arg(databasePath));
        return false;
    }
    // A log or journal left by a file that is gone would be played back into the fresh copy.
    for (const QLatin1String suffix :
         {QLatin1String("-wal"), QLatin1String("-shm"), QLatin1String("-journal")}) {
        QFile::remove(databasePath + suffix);
    }
    // QSaveFile writes a temporary file beside the target and renames it only on commit.
    QSaveFile copy(databasePath);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(seed.readAll()) != seed.size() ||
        !copy.commit()) {
        platform::log(QStringLiteral("SQLite Seed Failed: cannot copy %1 to %2: %3")
                          .arg(seedPath, databasePath, copy.errorString()));
        copy.cancelWriting();
        return false;
    }
    return true;
}

bool BaseMgrService::executeNonQueryArguments(const QString& sql, const QVariantList& arguments) {
    return m_connection.executeNonQueryArguments(sql, arguments);
}

std::optional<SqlRows> BaseMgrService::executeQueryArguments(const QString& sql,
                                                             const QVariantList& arguments) {
    return m_connection.executeQueryArguments(sql, arguments);
}

bool BaseMgrService::executeQueryEachRow(const QString& sql, const QVariantList& arguments,
                                         const std::function<void(const SqlRowReader&)>& eachRow) {
    return m_connection.executeQueryEachRow(sql, arguments, eachRow);
}

bool BaseMgrService::beginTransaction() {
    return m_connection.beginTransaction();
}

bool BaseMgrService::commit() {
    return m_connection.commit();
}

bool BaseMgrService::rollback() {
    return m_connection.rollback();
}

QString BaseMgrService::createUuid() {
    return SqliteWrapper::createUuid();
}

#include "shell/storage/BaseMgrService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

BaseMgrService::BaseMgrService() : m_connection(SqliteWrapper::getInstense()) {
    const QString path = databasePath();
    if (!QFileInfo::exists(path)) {
        const QString seed = platform::Bundle::main().pathForResource(QStringLiteral("db"),
                                                                      QStringLiteral("sqlite"));
        static_cast<void>(seedDatabase(seed, path));
    }
    // Never create an empty database in place of a missing seed: with the file absent the open
    // fails (and logs), statements fail cleanly, and the next start seeds again.
    static_cast<void>(m_connection.open(path, SqliteWrapper::OpenMode::ExistingOnly));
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

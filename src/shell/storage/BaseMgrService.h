// Base of the services that run SQL on the main database (Documents/db.sqlite). Constructing one
// seeds the file from the package's copy when it is missing and (re)opens the shared connection
// on it; destroying one leaves the connection open. Statements and transactions are forwarded to
// the shared connection, which logs every failure.
//
// When the connection comes to the file (rather than reopening it), the file is checked, unless a
// clean end noted it exactly as it is (noteDatabaseLeftSound): one that is damaged or lacks the
// packaged tables (random bytes, an empty file) is kept aside under a dated name and replaced by
// a fresh seed. That is logged and recorded for the screen layer to tell the user; the photo files
// the old database pointed to stay where they are.
//
// A plain class rather than a QObject: services have no signals and no parent, and live either as
// singletons or as short-lived objects made around one use.
#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <utility>

#include "shell/storage/SqliteWrapper.h"

class BaseMgrService {
public:
    BaseMgrService();
    // Statements on `connection` instead of the shared one (a reader of the main database on
    // another thread): nothing is seeded, opened or checked.
    explicit BaseMgrService(SqliteWrapper& connection) : m_connection(connection) {}
    virtual ~BaseMgrService();
    BaseMgrService(const BaseMgrService&) = delete;
    BaseMgrService& operator=(const BaseMgrService&) = delete;

    [[nodiscard]] bool executeNonQueryArguments(const QString& sql, const QVariantList& arguments);
    [[nodiscard]] std::optional<SqlRows> executeQueryArguments(const QString& sql,
                                                               const QVariantList& arguments);
    [[nodiscard]] bool executeQueryEachRow(const QString& sql, const QVariantList& arguments,
                                           const std::function<void(const SqlRowReader&)>& eachRow);
    // One argument per "?" character of sql, in order.
    template <typename... Args>
    [[nodiscard]] bool executeNonQuery(const QString& sql, Args&&... args) {
        return executeNonQueryArguments(
            sql, SqliteWrapper::argumentsFor(sql, std::forward<Args>(args)...));
    }
    template <typename... Args>
    [[nodiscard]] std::optional<SqlRows> executeQuery(const QString& sql, Args&&... args) {
        return executeQueryArguments(sql,
                                     SqliteWrapper::argumentsFor(sql, std::forward<Args>(args)...));
    }

    [[nodiscard]] bool beginTransaction();  // exclusive
    [[nodiscard]] bool commit();
    [[nodiscard]] bool rollback();

    static QString createUuid();

    // The shared connection, for a SqlTransaction.
    SqliteWrapper& connection() const { return m_connection; }

    // Full path of the main database file.
    static QString databasePath();

    // Copies seedPath to databasePath through a temporary file in the same folder, so a failed
    // copy never leaves a partial database behind; a log or journal of an earlier file at
    // databasePath is removed first. False (and a log line) when there is no seed or the copy
    // fails.
    [[nodiscard]] static bool seedDatabase(const QString& seedPath, const QString& databasePath);

    // Where the damaged main database was kept when a fresh seed last replaced it; empty when that
    // has not happened since the last call, which clears the record.
    [[nodiscard]] static QString takeDamagedDatabaseCopy();
    // How many times this process has put a fresh seed in place of a damaged main database.
    static int damagedDatabaseReplacements();

    // Notes the main database as this process leaves it, at a clean end: the next connection to
    // come to a file found exactly so does not check it again. Nothing is noted when the shared
    // connection is not on the file; an older note goes unless the file was found sound, or
    // replaced by a fresh seed, on coming to it.
    static void noteDatabaseLeftSound();

private:
    // True when the file is sound, or was replaced by a fresh seed.
    bool replaceWhenDamaged(const QString& seedPath, const QString& databasePath);

    SqliteWrapper& m_connection;
};

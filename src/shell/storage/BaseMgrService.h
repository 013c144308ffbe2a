// Base of the services that run SQL on the main database (Documents/db.sqlite). Constructing one
// seeds the file from the package's copy when it is missing and (re)opens the shared connection
// on it; destroying one leaves the connection open. Statements and transactions are forwarded to
// the shared connection, which logs every failure.
//
// A plain class rather than a QObject: services have no signals and no parent, and live either as
// singletons or as short-lived objects made around one use.
#pragma once

#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>

#include "shell/storage/SqliteWrapper.h"

class BaseMgrService {
public:
    BaseMgrService();
    virtual ~BaseMgrService();
    BaseMgrService(const BaseMgrService&) = delete;
    BaseMgrService& operator=(const BaseMgrService&) = delete;

    [[nodiscard]] bool executeNonQueryArguments(const QString& sql, const QVariantList& arguments);
    [[nodiscard]] std::optional<SqlRows> executeQueryArguments(const QString& sql,
                                                               const QVariantList& arguments);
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
    // copy never leaves a partial database behind. False (and a log line) when there is no seed
    // or the copy fails.
    [[nodiscard]] static bool seedDatabase(const QString& seedPath, const QString& databasePath);

private:
    SqliteWrapper& m_connection;
};

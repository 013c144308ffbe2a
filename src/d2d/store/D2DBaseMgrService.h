// Base of the device-link database's services: forwards statements and transactions to the
// shared D2DSqliteWrapper connection, which logs every failure. Unlike the album database's
// base, constructing one neither seeds nor opens a file (D2DDBService does that).
#pragma once

#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>

#include "d2d/store/D2DSqliteWrapper.h"

class D2DBaseMgrService {
public:
    D2DBaseMgrService();
    virtual ~D2DBaseMgrService() = default;
    D2DBaseMgrService(const D2DBaseMgrService&) = delete;
    D2DBaseMgrService& operator=(const D2DBaseMgrService&) = delete;

    [[nodiscard]] std::optional<SqlRows> executeQueryArguments(const QString& sql,
                                                               const QVariantList& arguments) {
        return _dbtool.executeQueryArguments(sql, arguments);
    }
    [[nodiscard]] bool executeNonQueryArguments(const QString& sql, const QVariantList& arguments) {
        return _dbtool.executeNonQueryArguments(sql, arguments);
    }
    // One argument per "?" of sql, in order.
    template <typename... Args>
    [[nodiscard]] std::optional<SqlRows> executeQuery(const QString& sql, Args&&... args) {
        return _dbtool.executeQuery(sql, std::forward<Args>(args)...);
    }
    template <typename... Args>
    [[nodiscard]] bool executeNonQuery(const QString& sql, Args&&... args) {
        return _dbtool.executeNonQuery(sql, std::forward<Args>(args)...);
    }

    [[nodiscard]] bool beginTransaction() { return _connection.beginTransaction(); }  // exclusive
    [[nodiscard]] bool commit() { return _connection.commit(); }
    [[nodiscard]] bool rollback() { return _connection.rollback(); }

    // The shared connection, for a SqlTransaction.
    SqliteWrapper& connection() const { return _connection; }

    QString dbFilePath() const { return {}; }
    static QString createUuid() { return SqliteWrapper::createUuid(); }

protected:
    SqliteWrapper& _dbtool;
    SqliteWrapper& _connection;
};

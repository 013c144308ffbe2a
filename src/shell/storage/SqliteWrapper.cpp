// Kept whole past 600 lines: the one SQLite boundary (connection, statements, transactions and
// their errors) reads best in one place.
#include "shell/storage/SqliteWrapper.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "shell/storage/SqliteCheckpointer.h"

namespace {

constexpr auto kBusyPause = std::chrono::microseconds(20);
// Waiting for another connection's rebuild of a log's index: at most about a second.
constexpr auto kLogIndexRebuildPause = std::chrono::microseconds(200);
constexpr int kLogIndexRebuildWaits = 5000;
constexpr int kClosedErrorCode = SQLITE_MISUSE;
// Pages in the log that ask for a copy into the file: the library's own default.
constexpr int kLogPagesPerCopy = 1000;
const char* const kClosedErrorText = "no database is open";

// Finalizes its statement on every path out of a call.
class StatementGuard {
public:
    StatementGuard() = default;
    ~StatementGuard() { sqlite3_finalize(m_statement); }
    StatementGuard(const StatementGuard&) = delete;
    StatementGuard& operator=(const StatementGuard&) = delete;

    sqlite3_stmt** out() { return &m_statement; }
    sqlite3_stmt* get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

QString libraryError(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromLatin1(kClosedErrorText);
}

struct NamedColumn {
    QString name;
    int index;
};

// The result columns in key order, read once per statement so every row shares the key strings.
// When two columns share a name the later one gives the value, as it would when inserted in
// column order.
std::vector<NamedColumn> keyColumns(sqlite3_stmt* statement) {
    const int count = sqlite3_column_count(statement);
    std::vector<NamedColumn> columns;
    columns.reserve(count);
    for (int index = 0; index < count; ++index) {
        columns.push_back({QString::fromUtf8(sqlite3_column_name(statement, index)), index});
    }
    std::stable_sort(columns.begin(), columns.end(),
                     [](const NamedColumn& a, const NamedColumn& b) { return a.name < b.name; });
    const auto sameName = [](const NamedColumn& a, const NamedColumn& b) {
        return a.name == b.name;
    };
    // Keep the last of each run of equal names: unique keeps the first, so work from the back.
    std::reverse(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end(), sameName), columns.end());
    std::reverse(columns.begin(), columns.end());
    return columns;
}

void logPrepareFailure(const QString& error, const QString& sql) {
    platform::log(QStringLiteral("SQLite Prepare Failed: %1").arg(error));
    platform::log(QStringLiteral(" - Query: %1").arg(sql));
}

int bindText(sqlite3_stmt* statement, int column, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // A null pointer would bind NULL, so an empty text always gets a real (empty) buffer.
    return sqlite3_bind_text(statement, column, utf8.isNull() ? "" : utf8.constData(),
                             static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

int bindDecimal(sqlite3_stmt* statement, int column, qlonglong value) {
    return bindText(statement, column, QString::number(value));
}

int bindDecimal(sqlite3_stmt* statement, int column, qulonglong value) {
    return bindText(statement, column, QString::number(value));
}

// Result codes that say the file itself is damaged, as opposed to busy or unreachable.
bool isDamageCode(int result) {
    const int primary = result & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Unless told otherwise, the library counts every allocation under one lock for the whole
// process, so connections on different threads wait on each other for each page they read (the
// launch's album readers spent most of their time there). Nothing here reads those counts. It
// takes the setting only before its first use; refused later, nothing changes.
void configureLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { static_cast<void>(sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0)); });
}

}  // namespace

SqliteWrapper::SqliteWrapper() = default;

SqliteWrapper::SqliteWrapper(const QString& path) {
    // A failure is logged by open and leaves the connection closed (filePath() stays empty).
    static_cast<void>(open(path));
}

SqliteWrapper::~SqliteWrapper() {
    close();
}

SqliteWrapper& SqliteWrapper::getInstense() {
    static SqliteWrapper instance;
    return instance;
}

template <typename Operation>
int SqliteWrapper::retryWhileBusy(Operation operation) const {
    int result = operation();
    int retries = 0;
    int rebuildWaits = 0;
    while (result == SQLITE_BUSY) {
        // A rebuild of the log's index ends on its own within milliseconds: it is waited for
        // (bounded), and does not use up the retries meant for a connection holding a lock.
        if (logIndexBeingRebuilt() && rebuildWaits < kLogIndexRebuildWaits) {
            ++rebuildWaits;
            std::this_thread::sleep_for(kLogIndexRebuildPause);
        } else if (retries < m_busyRetryTimeout) {
            ++retries;
            std::this_thread::sleep_for(kBusyPause);
        } else {
            break;
        }
        result = operation();
    }
    return result;
}

bool SqliteWrapper::logIndexBeingRebuilt() const {
    return m_db && sqlite3_extended_errcode(m_db) == SQLITE_BUSY_RECOVERY;
}

void SqliteWrapper::logBusy() const {
    platform::log(QStringLiteral("SQLite Busy: %1").arg(m_filePath));
}

bool SqliteWrapper::open(const QString& path, OpenMode mode) {
    closeConnection();
    if (m_checkpointer && m_checkpointer->path() != path) {
        m_checkpointer.reset();  // waits for a copy into the other file
    }
    // One connection is used from one thread at a time, so the library's per-call locking is
    // not needed.
    int flags = SQLITE_OPEN_NOMUTEX |
                (mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    if (mode == OpenMode::CreateIfMissing) {
        flags |= SQLITE_OPEN_CREATE;
    }
    configureLibraryOnce();
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (result != SQLITE_OK) {
        platform::log(QStringLiteral("SQLite Opening Error: %1").arg(libraryError(db)));
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    m_filePath = path;
    sqlite3_commit_hook(
        db,
        [](void* self) {
            static_cast<SqliteWrapper*>(self)->m_changes.fetch_add(1, std::memory_order_acq_rel);
            return 0;  // the commit goes on
        },
        this);
    m_changes.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

bool SqliteWrapper::useWriteAheadLog() {
    // A connection knows the file's journal only once it has read the file.
    QStringList version;
    return m_db && firstColumnTexts("PRAGMA schema_version;", version) == SQLITE_DONE &&
           setUpWriteAheadLog("PRAGMA journal_mode;");
}

bool SqliteWrapper::switchToWriteAheadLog() {
    return setUpWriteAheadLog("PRAGMA journal_mode = WAL;");
}

bool SqliteWrapper::setUpWriteAheadLog(const char* journalModeStatement) {
    if (!m_db) {
        return false;
    }
    QStringList journalMode;
    if (firstColumnTexts(journalModeStatement, journalMode) != SQLITE_DONE ||
        journalMode != QStringList{QStringLiteral("wal")}) {
        return false;
    }
    // With the log, commits are durable once the log is copied; the file is never left unsound.
    sqlite3_exec(m_db, "PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
    // Closing (a reopen) would otherwise copy the log on the closing thread.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (!m_checkpointer) {
        m_checkpointer = std::make_unique<SqliteCheckpointer>(m_filePath);
    }
    // Replaces the library's own copying, which would run on the committing thread.
    sqlite3_wal_hook(
        m_db,
        [](void* checkpointer, sqlite3*, const char*, int pages) {
            if (pages >= kLogPagesPerCopy) {
                static_cast<SqliteCheckpointer*>(checkpointer)->request();
            }
            return SQLITE_OK;
        },
        m_checkpointer.get());
    return true;
}

bool SqliteWrapper::copyLogIntoFile() {
    if (!m_db) {
        return false;
    }
    waitForLogCopies();
    return sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) ==
           SQLITE_OK;
}

void SqliteWrapper::waitForLogCopies() {
    if (m_checkpointer) {
        m_checkpointer->wait();
    }
}

void SqliteWrapper::close() {
    closeConnection();
    m_checkpointer.reset();
}

void SqliteWrapper::closeConnection() {
    if (!m_db) {
        return;
    }
    // A copy of the log still running goes on over its copier's connection; a reopen of the
    // same file keeps using the copier.
    sqlite3_wal_hook(m_db, nullptr, nullptr);
    const int result = retryWhileBusy([this] { return sqlite3_close(m_db); });
    if (result == SQLITE_BUSY) {
        platform::log(QStringLiteral("SQLite Busy, unable to close: %1").arg(m_filePath));
        // The handle is forgotten below; let the library free it once it is no longer busy.
        sqlite3_close_v2(m_db);
    } else if (result != SQLITE_OK) {
        platform::log(
            QStringLiteral("SQLite %1 Closing Error: %2").arg(m_filePath, libraryError(m_db)));
    }
    m_db = nullptr;
    m_filePath.clear();
}

bool SqliteWrapper::prepareSqlInStatament(const QString& sql, sqlite3_stmt** statement) {
    if (!m_db) {
        logPrepareFailure(libraryError(m_db), sql);
        return false;
    }
    const QByteArray utf8 = sql.toUtf8();
    const int result = retryWhileBusy([&] {
        sqlite3_finalize(*statement);
        *statement = nullptr;
        return sqlite3_prepare_v2(m_db, utf8.constData(), -1, statement, nullptr);
    });
    if (result == SQLITE_BUSY) {
        logBusy();
        return false;
    }
    if (result != SQLITE_OK) {
        logPrepareFailure(libraryError(m_db), sql);
        return false;
    }
    if (!*statement) {  // only blanks or comments: nothing would run
        logPrepareFailure(QStringLiteral("no statement"), sql);
        return false;
    }
    return true;
}

bool SqliteWrapper::bindArguments(sqlite3_stmt* statement, const QVariantList& arguments,
                                  const QString& sql) {
    const int parameters = sqlite3_bind_parameter_count(statement);
    if (arguments.size() < parameters) {
        platform::log(QStringLiteral("SQLite Bind Failed: %1 arguments for %2 parameters")
                          .arg(arguments.size())
                          .arg(parameters) +
                      QStringLiteral(" - Query: %1").arg(sql));
        return false;
    }
    for (int column = 1; column <= parameters; ++column) {
        if (bindObjectToColumnInStatament(arguments.at(column - 1), column, statement) !=
            SQLITE_OK) {
            platform::log(QStringLiteral("SQLite Bind Failed: %1").arg(libraryError(m_db)) +
                          QStringLiteral(" - Query: %1").arg(sql));
            return false;
        }
    }
    return true;
}

int SqliteWrapper::bindObjectToColumnInStatament(const QVariant& value, int column,
                                                 sqlite3_stmt* statement) {
    if (value.isNull()) {  // invalid, or a null pointer such as QVariant::fromValue(nullptr)
        return sqlite3_bind_null(statement, column);
    }
    switch (value.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return bytes.isEmpty()
                       ? sqlite3_bind_zeroblob(statement, column, 0)
                       : sqlite3_bind_blob(statement, column, bytes.constData(),
                                           static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        }
        case QMetaType::QDateTime: {
            const QDateTime date = value.toDateTime();
            if (!date.isValid()) {
                return sqlite3_bind_null(statement, column);
            }
            return sqlite3_bind_double(statement, column, date.toMSecsSinceEpoch() / 1000.0);
        }
        case QMetaType::Bool:
            return sqlite3_bind_int(statement, column, value.toBool() ? 1 : 0);
        case QMetaType::Int:
            return sqlite3_bind_int64(statement, column, value.value<int>());
        case QMetaType::Long:
            return sqlite3_bind_int64(statement, column, value.value<long>());
        case QMetaType::Float:
            return sqlite3_bind_double(statement, column, value.value<float>());
        case QMetaType::Double:
            return sqlite3_bind_double(statement, column, value.value<double>());
        case QMetaType::LongLong:
            return bindDecimal(statement, column, value.value<qlonglong>());
        case QMetaType::Short:
            return bindDecimal(statement, column, qlonglong{value.value<short>()});
        case QMetaType::Char:
            return bindDecimal(statement, column, qlonglong{value.value<char>()});
        case QMetaType::SChar:
            return bindDecimal(statement, column, qlonglong{value.value<signed char>()});
        case QMetaType::ULongLong:
            return bindDecimal(statement, column, value.value<qulonglong>());
        case QMetaType::UInt:
            return bindDecimal(statement, column, qulonglong{value.value<uint>()});
        case QMetaType::ULong:
            return bindDecimal(statement, column, qulonglong{value.value<ulong>()});
        case QMetaType::UShort:
            return bindDecimal(statement, column, qulonglong{value.value<ushort>()});
        case QMetaType::UChar:
            return bindDecimal(statement, column, qulonglong{value.value<uchar>()});
        default:
            return bindText(statement, column, value.toString());
    }
}

SqliteWrapper::Step SqliteWrapper::hasData(sqlite3_stmt* statement) {
    const int result = retryWhileBusy([statement] { return sqlite3_step(statement); });
    switch (result) {
        case SQLITE_ROW:
            return Step::Row;
        case SQLITE_DONE:
            return Step::Done;
        case SQLITE_BUSY:
            logBusy();
            return Step::Failed;
        default:
            platform::log(QStringLiteral("SQLite Step Failed: %1").arg(libraryError(m_db)));
            return Step::Failed;
    }
}

bool SqliteWrapper::executeStatament(sqlite3_stmt* statement) {
    const int result = retryWhileBusy([statement] { return sqlite3_step(statement); });
    if (result == SQLITE_OK || result == SQLITE_DONE) {
        return true;
    }
    if (result == SQLITE_BUSY) {
        logBusy();
    } else {
        platform::log(QStringLiteral("SQLite Step Failed: %1").arg(libraryError(m_db)));
    }
    return false;
}

QVariant SqliteWrapper::columnDataColumnIndex(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER: {
            const qlonglong value = sqlite3_column_int64(statement, column);
            if (value >= std::numeric_limits<int>::min() &&
                value <= std::numeric_limits<int>::max()) {
                return QVariant(static_cast<int>(value));
            }
            return QVariant(value);
        }
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(statement, column));
        case SQLITE_TEXT: {
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
            return QVariant(QByteArray(bytes, sqlite3_column_bytes(statement, column)));
        }
        default:
            return QVariant::fromValue(nullptr);
    }
}

bool SqliteWrapper::executeNonQueryArguments(const QString& sql, const QVariantList& arguments) {
    StatementGuard statement;
    if (!prepareSqlInStatament(sql, statement.out())) {
        return false;
    }
    if (!bindArguments(statement.get(), arguments, sql)) {
        return false;
    }
    return executeStatament(statement.get());
}

std::optional<SqlRows> SqliteWrapper::executeQueryArguments(const QString& sql,
                                                            const QVariantList& arguments) {
    StatementGuard statement;
    if (!prepareSqlInStatament(sql, statement.out())) {
        return std::nullopt;
    }
    if (!bindArguments(statement.get(), arguments, sql)) {
        return std::nullopt;
    }
    const std::vector<NamedColumn> columns = keyColumns(statement.get());
    SqlRows rows;
    for (;;) {
        switch (hasData(statement.get())) {
            case Step::Done:
                return rows;
            case Step::Failed:  // a partial result would look complete to the caller
                return std::nullopt;
            case Step::Row:
                break;
        }
        // Keys arrive in map order, so each insertion lands at the end without a search.
        std::map<QString, QVariant> row;
        for (const NamedColumn& column : columns) {
            row.emplace_hint(row.end(), column.name,
                             columnDataColumnIndex(statement.get(), column.index));
        }
        rows.append(QVariantMap(std::move(row)));
    }
}

bool SqliteWrapper::executeQueryEachRow(const QString& sql, const QVariantList& arguments,
                                        const std::function<void(const SqlRowReader&)>& eachRow) {
    StatementGuard statement;
    if (!prepareSqlInStatament(sql, statement.out())) {
        return false;
    }
    if (!bindArguments(statement.get(), arguments, sql)) {
        return false;
    }
    const SqlRowReader reader(statement.get());
    for (;;) {
        switch (hasData(statement.get())) {
            case Step::Done:
                return true;
            case Step::Failed:
                return false;
            case Step::Row:
                eachRow(reader);
                break;
        }
    }
}

int SqlRowReader::columnIndex(QLatin1StringView name) const {
    for (int index = sqlite3_column_count(m_statement) - 1; index >= 0; --index) {
        const char* column = sqlite3_column_name(m_statement, index);
        if (column && QLatin1StringView(column) == name) {
            return index;
        }
    }
    return -1;
}

QVariant SqlRowReader::value(int column) const {
    return SqliteWrapper::columnDataColumnIndex(m_statement, column);
}

std::optional<QString> SqlRowReader::text(int column) const {
    switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_TEXT:
            break;
        default:
            return value(column).toString();
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column));
    if (m_lastTexts.size() <= static_cast<std::size_t>(column)) {
        m_lastTexts.resize(static_cast<std::size_t>(column) + 1);
    }
    LastText& last = m_lastTexts[static_cast<std::size_t>(column)];
    if (last.text.isNull() || std::string_view(bytes, size) != last.bytes) {
        last.bytes.assign(bytes, size);
        last.text = QString::fromUtf8(bytes, static_cast<qsizetype>(size));
    }
    return last.text;
}

bool SqliteWrapper::beginTransaction() {
    return executeNonQueryArguments(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION;"), {});
}

bool SqliteWrapper::beginDeferredTransaction() {
    return executeNonQueryArguments(QStringLiteral("BEGIN DEFERRED TRANSACTION;"), {});
}

bool SqliteWrapper::commit() {
    return executeNonQueryArguments(QStringLiteral("COMMIT TRANSACTION;"), {});
}

bool SqliteWrapper::rollback() {
    return executeNonQueryArguments(QStringLiteral("ROLLBACK TRANSACTION;"), {});
}

int SqliteWrapper::firstColumnTexts(const char* sql, QStringList& texts) {
    StatementGuard statement;
    int result = retryWhileBusy([&] {
        sqlite3_finalize(statement.get());
        *statement.out() = nullptr;
        return sqlite3_prepare_v2(m_db, sql, -1, statement.out(), nullptr);
    });
    if (result != SQLITE_OK) {
        return result;
    }
    while ((result = retryWhileBusy([&] { return sqlite3_step(statement.get()); })) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        texts.append(QString::fromUtf8(text, sqlite3_column_bytes(statement.get(), 0)));
    }
    return result;
}

std::optional<QString> SqliteWrapper::findDamage(const QStringList& requiredTables) {
    if (!m_db) {
        platform::log(QStringLiteral("SQLite Check Failed: %1").arg(libraryError(m_db)));
        return std::nullopt;
    }
    QStringList findings;
    int result = firstColumnTexts("PRAGMA quick_check(1);", findings);
    if (result == SQLITE_DONE && findings != QStringList{QStringLiteral("ok")}) {
        return findings.value(0, QStringLiteral("the integrity check gave no answer"));
    }
    QStringList tables;
    if (result == SQLITE_DONE) {
        result = firstColumnTexts("SELECT name FROM sqlite_master WHERE type = 'table';", tables);
    }
    if (isDamageCode(result)) {
        return libraryError(m_db);
    }
    if (result != SQLITE_DONE) {
        platform::log(
            QStringLiteral("SQLite Check Failed: %1: %2").arg(m_filePath, libraryError(m_db)));
        return std::nullopt;
    }
    for (const QString& table : requiredTables) {
        if (!tables.contains(table)) {
            return QStringLiteral("no table %1").arg(table);
        }
    }
    return std::nullopt;
}

QString SqliteWrapper::keepDamagedFileAside(const QString& path) {
    const QString stem = path + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside = stem + QStringLiteral("-%1").arg(n);
    }
    if (!QFile::rename(path, aside)) {
        platform::log(QStringLiteral("SQLite Damaged: cannot move %1 aside").arg(path));
        return {};
    }
    // A journal left behind would be played back into the fresh database that takes the name.
    for (const QLatin1String suffix :
         {QLatin1String("-journal"), QLatin1String("-wal"), QLatin1String("-shm")}) {
        const QString journal = path + suffix;
        if (QFileInfo::exists(journal) && !QFile::rename(journal, aside + suffix) &&
            !QFile::remove(journal)) {
            platform::log(QStringLiteral("SQLite Damaged: cannot move %1 aside").arg(journal));
        }
    }
    return aside;
}

QString SqliteWrapper::errorMessage() const {
    return libraryError(m_db);
}

int SqliteWrapper::errorCode() const {
    return m_db ? sqlite3_errcode(m_db) : kClosedErrorCode;
}

QString SqliteWrapper::createUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString SqliteWrapper::version() {
    return QString::fromUtf8(sqlite3_libversion());
}

// One connection to a SQLite database file: positional "?" statements with QVariant arguments,
// result rows as maps keyed by column name, transactions and the busy rule.
//
// The main database ("db.sqlite") uses the process-wide instance from getInstense(). The class
// itself is an ordinary one with a public constructor, so a second database file (the device
// link's) gets its own process-wide instance of the same class instead of a copy of this code.
// Instances are neither copied nor moved: services hold references to them.
//
// Arguments bind by kind: null/invalid → NULL; Bool → 0/1; Int, Long → 64-bit INTEGER; Float,
// Double → REAL; the other integer kinds → TEXT of the decimal number; QDateTime → REAL seconds
// since 1970 (an invalid one → NULL); QByteArray → BLOB; anything else → TEXT of toString().
// Columns read back as: INTEGER → int (qlonglong outside the 32-bit range), REAL → double,
// TEXT → QString, BLOB → QByteArray, NULL → QVariant::fromValue(nullptr).
//
// Every failure is logged here and reported as false or std::nullopt. Not thread-safe: use one
// connection from one thread at a time.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class SqliteCheckpointer;
struct sqlite3;
struct sqlite3_stmt;

using SqlRows = QList<QVariantMap>;

// The current row of a running statement, read in place: for callers that turn many rows into
// records, where building a map per row would cost more than the statement itself. Values read
// as the maps hold them; a column is found by name once per statement, then read by position.
class SqlRowReader {
public:
    explicit SqlRowReader(sqlite3_stmt* statement) : m_statement(statement) {}

    // The position of the named column, the last of that name as in the maps; -1 when absent.
    [[nodiscard]] int columnIndex(QLatin1StringView name) const;
    // The value the row's map holds under that column's name (NULL → QVariant::fromValue(nullptr)).
    [[nodiscard]] QVariant value(int column) const;
    // That value as text (value(column).toString()); nothing for NULL. A TEXT value equal to the
    // column's text in the previous row shares that row's string instead of decoding a new one.
    [[nodiscard]] std::optional<QString> text(int column) const;

private:
    struct LastText {
        std::string bytes;  // as stored
        QString text;
    };

    sqlite3_stmt* m_statement;
    mutable std::vector<LastText> m_lastTexts;  // by column
};

class SqliteWrapper {
public:
    // Whether open() may create a missing file (a seeded database must not be replaced by an
    // empty one); ReadOnly opens an existing file that this connection never writes (a reader of
    // the main database on another thread).
    enum class OpenMode { CreateIfMissing, ExistingOnly, ReadOnly };

    SqliteWrapper();                              // closed
    explicit SqliteWrapper(const QString& path);  // opens path (check filePath() for success)
    ~SqliteWrapper();
    SqliteWrapper(const SqliteWrapper&) = delete;
    SqliteWrapper& operator=(const SqliteWrapper&) = delete;

    // The main database's connection, made on first use; it lives until the process ends.
    static SqliteWrapper& getInstense();

    // Opening closes the connection first; a reopen of the same file keeps its log's copier.
    [[nodiscard]] bool open(const QString& path, OpenMode mode = OpenMode::CreateIfMissing);
    void close();  // waits for a running copy of the write-ahead log, and lets its copier go

    // With a file that keeps a write-ahead log, a commit is appended to the log without waiting
    // for the disk, and the log is copied into the file on a thread of its own, so the committing
    // thread never waits for the disk; closing leaves the log as it is. A sudden power loss can
    // lose the last commits, never the file's soundness.
    //
    // Sets this connection up so when the open file keeps a log; call it after each open. False
    // when the file has a rollback journal (or cannot be read now).
    [[nodiscard]] bool useWriteAheadLog();
    // Makes the open file keep a write-ahead log from now on (for every later connection too),
    // then sets this connection up for it. Needs the file to itself: false, with the rollback
    // journal kept, while another connection reads it, when it cannot be read or written, or when
    // its file system has no shared memory. Call it only on a file known to be sound (it writes
    // the file's header).
    [[nodiscard]] bool switchToWriteAheadLog();
    QString filePath() const { return m_filePath; }  // empty while closed
    // Grows with every commit through this connection and every open of it; safe to read from
    // any thread. What was read through it is still what it holds while this is unchanged.
    quint64 changeCount() const { return m_changes.load(std::memory_order_acquire); }

    int busyRetryTimeout() const { return m_busyRetryTimeout; }
    void setBusyRetryTimeout(int tries) { m_busyRetryTimeout = tries; }

    [[nodiscard]] bool executeNonQueryArguments(const QString& sql, const QVariantList& arguments);
    // Empty list when nothing matches; std::nullopt when the statement failed.
    [[nodiscard]] std::optional<SqlRows> executeQueryArguments(const QString& sql,
                                                               const QVariantList& arguments);

    // Calls eachRow with every row in turn, the reader valid only during the call; false when
    // the statement failed, possibly after some rows were read.
    [[nodiscard]] bool executeQueryEachRow(const QString& sql, const QVariantList& arguments,
                                           const std::function<void(const SqlRowReader&)>& eachRow);

    // One argument per "?" character of sql, in order; surplus arguments are ignored.
    template <typename... Args>
    [[nodiscard]] bool executeNonQuery(const QString& sql, Args&&... args) {
        return executeNonQueryArguments(sql, argumentsFor(sql, std::forward<Args>(args)...));
    }
    template <typename... Args>
    [[nodiscard]] std::optional<SqlRows> executeQuery(const QString& sql, Args&&... args) {
        return executeQueryArguments(sql, argumentsFor(sql, std::forward<Args>(args)...));
    }

    [[nodiscard]] bool beginTransaction();  // exclusive
    [[nodiscard]] bool beginDeferredTransaction();
    [[nodiscard]] bool commit();
    [[nodiscard]] bool rollback();

    // Why the open file cannot serve as the database it should be: PRAGMA quick_check's first
    // finding (a file of random bytes is "file is not a database"), or the first of
    // `requiredTables` it lacks (an empty file opens as a database without tables). Nothing when
    // it is sound, and nothing when it cannot be checked now (closed, busy, an I/O error: logged),
    // so only a file the library finds damaged is ever reported.
    [[nodiscard]] std::optional<QString> findDamage(const QStringList& requiredTables);
    // Moves the (closed) database file at `path` and its journal files ("-journal", "-wal",
    // "-shm") to "<path>.damaged-yyyyMMdd-HHmmss" (local time; "-2", "-3"... added when taken):
    // kept at hand, never opened as the database again. The new path; empty (and logged) when the
    // file cannot be moved.
    [[nodiscard]] static QString keepDamagedFileAside(const QString& path);

    // Copies every logged commit into the file and empties the log, waiting for the disk (a
    // clean end does this, so the file alone holds the data). False when readers still use the
    // log or nothing is open.
    [[nodiscard]] bool copyLogIntoFile();
    // Blocks until the log copies asked for so far have run.
    void waitForLogCopies();

    QString errorMessage() const;
    int errorCode() const;

    static QString createUuid();  // 36 upper-case hex digits and hyphens
    static QString version();     // the SQLite library's version text

    template <typename... Args>
    static QVariantList argumentsFor(const QString& sql, Args&&... args) {
        QVariantList all{toArgument(std::forward<Args>(args))...};
        return all.mid(0, sql.count(QLatin1Char('?')));
    }

private:
    template <typename T>
    static QVariant toArgument(T&& value) {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, QVariant>) {
            return value;
        } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
            return QVariant::fromValue(nullptr);
        } else if constexpr (std::is_convertible_v<U, const char*>) {
            return QString::fromUtf8(value);
        } else {
            return QVariant::fromValue(std::forward<T>(value));
        }
    }

    template <typename Operation>
    int retryWhileBusy(Operation operation) const;
    // Whether the last call was refused because another connection is rebuilding the log's
    // index (the first to come to a logged file after all were closed does that, briefly).
    bool logIndexBeingRebuilt() const;
    bool setUpWriteAheadLog(const char* journalModeStatement);
    void closeConnection();
    void logBusy() const;

    bool prepareSqlInStatament(const QString& sql, sqlite3_stmt** statement);
    bool bindArguments(sqlite3_stmt* statement, const QVariantList& arguments, const QString& sql);
    int bindObjectToColumnInStatament(const QVariant& value, int column, sqlite3_stmt* statement);
    enum class Step { Row, Done, Failed };
    Step hasData(sqlite3_stmt* statement);
    bool executeStatament(sqlite3_stmt* statement);
    // Runs sql without logging and collects its first column as text; the last result code
    // (SQLITE_DONE when every row was read).
    int firstColumnTexts(const char* sql, QStringList& texts);
    static QVariant columnDataColumnIndex(sqlite3_stmt* statement, int column);
    friend class SqlRowReader;

    int m_busyRetryTimeout = 1;
    QString m_filePath;
    sqlite3* m_db = nullptr;
    std::unique_ptr<SqliteCheckpointer> m_checkpointer;  // while the log is kept
    std::atomic<quint64> m_changes{0};
};

/*
 * Tests SqliteWrapper, the Qt layer over sqlite3. It covers how QVariant arguments bind and which
 * storage class and QVariant type come back, and how prepare, bind, step, open and busy failures
 * are reported and logged. It also checks that row-by-row reading through SqlRowReader agrees with
 * the map form, how damage is found and damaged files moved aside, and how the write-ahead log
 * behaves, measured with a sync-counting VFS. Most tests use the fixture's file with table t (v)
 * and a LogCapture to compare exact log lines.
 */
#include "shell/storage/SqliteWrapper.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <sqlite3.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "SyncCountingVfs.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

// A QVariant holding nullptr, of type Nullptr: what the wrapper reads back for SQL NULL, and
// something other than an invalid QVariant.
QVariant nullObject() {
    return QVariant::fromValue(nullptr);
}

class SqliteWrapperTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        m_path = home() + QStringLiteral("/test.sqlite");
        ASSERT_TRUE(db.open(m_path));
        ASSERT_TRUE(db.executeNonQuery(QStringLiteral("create table t (v)")));
    }

    QString path() const { return m_path; }

    SqliteWrapper db;

private:
    QString m_path;
};

// One binding case: the argument bound, the storage class typeof() reports for it, and the value
// read back with its exact type.
struct BindCase {
    const char* name;
    QVariant argument;
    const char* storage;  // typeof() of the stored value
    QVariant readBack;
};

TEST_F(SqliteWrapperTest, BindsEveryKindAndReadsItBack) {
    // 1304418131250 ms since the epoch; the date case expects it stored as real seconds,
    // 1304418131.25.
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1304418131250, QTimeZone::utc());
    // The explicit length keeps the leading zero byte, which a C-string constructor would end at.
    const QByteArray bytes("\x00\x01\xff", 3);
    // Not all integer types store alike: int, long and bool store as integer, while long long, the
    // unsigned types, short and the char types store as text. A null QString stores as empty text,
    // not NULL, and an invalid QDateTime stores as NULL.
    const BindCase cases[] = {
        {"invalid", QVariant(), "null", nullObject()},
        {"null object", nullObject(), "null", nullObject()},
        {"true", true, "integer", 1},
        {"false", false, "integer", 0},
        {"int", -7, "integer", -7},
        {"long", QVariant::fromValue<long>(5'000'000'000L), "integer", qlonglong{5'000'000'000}},
        {"float", 1.5f, "real", 1.5},
        {"double", 2.25, "real", 2.25},
        {"long long", qlonglong{42}, "text", QStringLiteral("42")},
        {"unsigned long long", std::numeric_limits<qulonglong>::max(), "text",
         QStringLiteral("18446744073709551615")},
        {"unsigned int", 7u, "text", QStringLiteral("7")},
        {"unsigned long", QVariant::fromValue<ulong>(8), "text", QStringLiteral("8")},
        {"short", QVariant::fromValue<short>(-3), "text", QStringLiteral("-3")},
        {"unsigned short", QVariant::fromValue<ushort>(65535), "text", QStringLiteral("65535")},
        {"char", QVariant::fromValue<char>('A'), "text", QStringLiteral("65")},
        {"signed char", QVariant::fromValue<signed char>(-5), "text", QStringLiteral("-5")},
        {"unsigned char", QVariant::fromValue<uchar>(200), "text", QStringLiteral("200")},
        {"date", moment, "real", 1304418131.25},
        {"invalid date", QDateTime(), "null", nullObject()},
        {"bytes", bytes, "blob", bytes},
        {"empty bytes", QByteArray(), "blob", QByteArray()},
        {"text", QStringLiteral("h\u00e9llo \u6f22"), "text", QStringLiteral("h\u00e9llo \u6f22")},
        {"empty text", QStringLiteral(""), "text", QStringLiteral("")},
        {"null text", QString(), "text", QStringLiteral("")},
        {"url", QUrl(QStringLiteral("http://a.b/c")), "text", QStringLiteral("http://a.b/c")},
        {"day", QDate(2011, 5, 3), "text", QStringLiteral("2011-05-03")},
    };
    // Each case empties the table first, so the single row read back is that case's own.
    for (const BindCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.executeNonQuery(QStringLiteral("delete from t")));
        ASSERT_TRUE(
            db.executeNonQueryArguments(QStringLiteral("insert into t values (?)"), {c.argument}));
        const auto rows = db.executeQuery(QStringLiteral("select v, typeof(v) as kind from t"));
        ASSERT_TRUE(rows.has_value());
        ASSERT_EQ(rows->size(), 1);
        EXPECT_EQ(rows->at(0).value(QStringLiteral("kind")).toString(),
                  QString::fromLatin1(c.storage));
        const QVariant value = rows->at(0).value(QStringLiteral("v"));
        // The type is compared on its own so a value that equals the expected one only after
        // conversion still fails.
        EXPECT_EQ(value.typeId(), c.readBack.typeId());
        EXPECT_EQ(value, c.readBack);
    }
}

// Values in the 32-bit range come back as Int and others as LongLong. Here 2147483647 and
// -2147483648 are Int; 2147483648 and -2147483649 are LongLong.
TEST_F(SqliteWrapperTest, IntegersKeepTheirValueAndStayIntWhereTheyFit) {
    const auto rows = db.executeQuery(QStringLiteral(
        "select 2147483647 as a, 2147483648 as b, -2147483648 as c, -2147483649 as d, "
        "9223372036854775807 as e"));
    ASSERT_TRUE(rows.has_value());
    const QVariantMap row = rows->at(0);
    EXPECT_EQ(row.value(QStringLiteral("a")), QVariant(2147483647));
    EXPECT_EQ(row.value(QStringLiteral("a")).typeId(), QMetaType::Int);
    EXPECT_EQ(row.value(QStringLiteral("b")), QVariant(qlonglong{2147483648}));
    EXPECT_EQ(row.value(QStringLiteral("b")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(row.value(QStringLiteral("c")).typeId(), QMetaType::Int);
    EXPECT_EQ(row.value(QStringLiteral("d")), QVariant(qlonglong{-2147483649}));
    EXPECT_EQ(row.value(QStringLiteral("e")), QVariant(std::numeric_limits<qlonglong>::max()));
}

// An empty result is a present, empty list with no log. A prepare error gives no value and two
// lines: SQLite's message, then the query after " - Query: ".
TEST_F(SqliteWrapperTest, EmptyResultIsNotAFailureButASyntaxErrorIs) {
    LogCapture log;
    const auto empty = db.executeQuery(QStringLiteral("select * from t"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());

    const auto broken = db.executeQuery(QStringLiteral("selec * from t"));
    EXPECT_FALSE(broken.has_value());
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("SQLite Prepare Failed: near \"selec\": "
                                                       "syntax error"),
                                        QStringLiteral(" - Query: selec * from t")}));
}

// An aggregate over an empty table still yields one row, keyed by the column text as written,
// holding the null object.
TEST_F(SqliteWrapperTest, MaxOfAnEmptyTableIsOneRowWithTheNullObject) {
    ASSERT_TRUE(
        db.executeNonQuery(QStringLiteral("create table pelmora_photo (pID INTEGER PRIMARY KEY)")));
    const auto rows = db.executeQuery(QStringLiteral("select max(pID) from pelmora_photo"));
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(rows->at(0).keys(), QStringList{QStringLiteral("max(pID)")});
    const QVariant value = rows->at(0).value(QStringLiteral("max(pID)"));
    EXPECT_TRUE(value.isNull());
    EXPECT_EQ(value.typeId(), QMetaType::Nullptr);
}

// The first row's abs(1) succeeds and the second overflows, yet the whole query gives no value
// rather than the rows read so far.
TEST_F(SqliteWrapperTest, StepErrorInTheMiddleFailsTheWholeQuery) {
    ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (?)"), 1));
    ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (?)"),
                                   std::numeric_limits<long>::min()));
    LogCapture log;
    // abs() of the smallest integer overflows on the second row.
    EXPECT_FALSE(db.executeQuery(QStringLiteral("select abs(v) from t order by rowid")));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("SQLite Step Failed: integer overflow")});
}

TEST_F(SqliteWrapperTest, RowsReadInPlaceHoldWhatTheMapsHold) {
    // Four rows: 7, "text", NULL and 2.5; "rowid >= ?" bound to 1 selects all four.
    ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (?), (?), (?), (?)"), 7,
                                   QStringLiteral("text"), nullObject(), 2.5));
    // Two columns named "v": the later one is the map's, and the reader finds that one too.
    const QString sql = QStringLiteral("select v, v * 2 as v, rowid as r from t where rowid >= ?");
    const auto rows = db.executeQuery(sql, 1);
    ASSERT_TRUE(rows.has_value());
    SqlRows read;
    int calls = 0;
    // The reader builds each row's map by column index; the result must equal what executeQuery
    // returned for the same query and argument.
    ASSERT_TRUE(db.executeQueryEachRow(sql, {1}, [&](const SqlRowReader& row) {
        ++calls;
        // A name no column has gives -1.
        EXPECT_EQ(row.columnIndex(QLatin1StringView("absent")), -1);
        QVariantMap map;
        for (const char* name : {"v", "r"}) {
            const int index = row.columnIndex(QLatin1StringView(name));
            EXPECT_GE(index, 0) << name;
            map.insert(QString::fromLatin1(name), row.value(index));
        }
        // With two columns named "v", columnIndex gives the later one, index 1, matching the map.
        EXPECT_EQ(row.columnIndex(QLatin1StringView("v")), 1);
        read.append(map);
    }));
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(read, *rows);
    // The third row's v is NULL, so NULL * 2 is NULL and reads as the null object.
    EXPECT_EQ(read.at(2).value(QStringLiteral("v")).typeId(), QMetaType::Nullptr);

    LogCapture log;
    ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (?)"),
                                   std::numeric_limits<long>::min()));
    calls = 0;
    // The overflow comes on the last row, after the others were handed out.
    EXPECT_FALSE(db.executeQueryEachRow(QStringLiteral("select abs(v) from t order by rowid"), {},
                                        [&](const SqlRowReader&) { ++calls; }));
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("SQLite Step Failed: integer overflow")});
}

TEST_F(SqliteWrapperTest, RowReaderTextsMatchTheMapsValues) {
    // Repeats, a change back to an earlier text, texts that differ only at the end, an empty
    // text after a non-empty one, non-ASCII, and the other storage classes read as text.
    const QVariantList values{QStringLiteral("0"),
                              QStringLiteral("0"),
                              QStringLiteral("2026-01-01 10:00"),
                              QStringLiteral("2026-01-01 10:01"),
                              QStringLiteral("2026-01-01 10:01"),
                              QStringLiteral(""),
                              QStringLiteral("Ünïcödé ✓"),
                              QStringLiteral("0"),
                              nullObject(),
                              42,
                              1.5,
                              QByteArray("bytes"),
                              QStringLiteral("0")};
    // The variadic form binds each value as one argument.
    for (const QVariant& value : values) {
        ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (?)"), value));
    }
    QList<std::optional<QString>> texts;
    ASSERT_TRUE(
        db.executeQueryEachRow(QStringLiteral("select v from t order by rowid"), {},
                               [&](const SqlRowReader& row) { texts.append(row.text(0)); }));
    // text(i) must give nothing only for NULL, and otherwise the same text QVariant::toString
    // gives, whatever the storage class.
    ASSERT_EQ(texts.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values.at(i).isNull()) {
            EXPECT_FALSE(texts.at(i).has_value()) << i;
        } else {
            ASSERT_TRUE(texts.at(i).has_value()) << i;
            EXPECT_EQ(*texts.at(i), values.at(i).toString()) << i;
        }
    }
}

// Binding fails before any step, so nothing is inserted; each of the three calls logs one line,
// and the first gives the counts and the query.
TEST_F(SqliteWrapperTest, TooFewArgumentsRunNothing) {
    LogCapture log;
    const QString insert = QStringLiteral("insert into t values (?), (?)");
    EXPECT_FALSE(db.executeNonQueryArguments(insert, {1}));
    EXPECT_FALSE(db.executeNonQuery(insert, 1));
    // No arguments at all for one parameter fails the same way.
    EXPECT_FALSE(db.executeQueryArguments(QStringLiteral("select * from t where v = ?"), {}));
    EXPECT_EQ(
        log.lines().value(0),
        QStringLiteral("SQLite Bind Failed: 1 arguments for 2 parameters - Query: ") + insert);
    EXPECT_EQ(log.lines().size(), 3);
    EXPECT_EQ(db.executeQuery(QStringLiteral("select * from t"))->size(), 0);
}

TEST_F(SqliteWrapperTest, VariadicFormsTakeOneArgumentPerQuestionMark) {
    // Surplus arguments are dropped, and a "?" inside a literal takes one too.
    ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (?)"), 1, 2));
    // The result "?3" shows the one real parameter took the first argument, 3; the quoted "?"
    // stays text.
    ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values ('?' || ?)"), 3, 4));
    // nullptr binds NULL and a C string binds text, as the expected values show.
    ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (?)"), nullptr));
    ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (?)"), "text"));
    const auto rows = db.executeQuery(QStringLiteral("select v from t order by rowid"));
    ASSERT_TRUE(rows.has_value());
    QVariantList values;
    for (const QVariantMap& row : *rows) {
        values.append(row.value(QStringLiteral("v")));
    }
    EXPECT_EQ(values,
              (QVariantList{1, QStringLiteral("?3"), nullObject(), QStringLiteral("text")}));
}

// A statement that yields a row is not a non-query: the step's row answer counts as failure and
// logs a Step Failed line.
TEST_F(SqliteWrapperTest, NonQueryThatReturnsARowFails) {
    LogCapture log;
    EXPECT_FALSE(db.executeNonQuery(QStringLiteral("select 1")));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().at(0).startsWith(QStringLiteral("SQLite Step Failed: ")));
}

// Counts how often the connection met a lock; answering 0 hands the busy result straight back,
// so the count is the number of tries.
int g_busyAnswers = 0;

// Each call is one meeting with the lock; returning 0 ends the wait at once.
int countBusy(void*, int) {
    ++g_busyAnswers;
    return 0;
}

// Registered as an automatic extension, this runs for each connection opened while it is
// registered and installs countBusy on it.
int installBusyCounter(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_busy_handler(db, countBusy, nullptr);
    return SQLITE_OK;
}

TEST_F(SqliteWrapperTest, BusyDatabaseIsTriedTwiceThenFails) {
    // Registered only around this open, so the wrapper's reopened connection gets the counter and
    // the holder opened below does not.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(installBusyCounter));
    const bool reopened = db.open(path());
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(installBusyCounter));
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(db.executeQuery(QStringLiteral("select * from t")));  // reads the schema

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &holder), SQLITE_OK);
    // The second connection takes an exclusive lock and writes, holding the lock until its COMMIT.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE; insert into t values (1);", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    LogCapture log;
    g_busyAnswers = 0;
    EXPECT_FALSE(db.executeQuery(QStringLiteral("select * from t")));
    // Both a read and a write are tried twice against the lock, then fail, each logging one
    // "SQLite Busy:" line with the file's path.
    EXPECT_EQ(g_busyAnswers, 2);
    g_busyAnswers = 0;
    EXPECT_FALSE(db.executeNonQuery(QStringLiteral("insert into t values (2)")));
    EXPECT_EQ(g_busyAnswers, 2);
    const QString busy = QStringLiteral("SQLite Busy: ") + path();
    EXPECT_EQ(log.lines(), (QStringList{busy, busy}));

    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // Once the holder commits and closes, the same insert goes through.
    EXPECT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (2)")));
}

TEST_F(SqliteWrapperTest, OpenFailuresAreLoggedAndLeaveTheConnectionClosed) {
    LogCapture log;
    const QString missing = home() + QStringLiteral("/missing.sqlite");
    // ExistingOnly does not create a missing file, and a failed open leaves filePath() empty.
    EXPECT_FALSE(db.open(missing, SqliteWrapper::OpenMode::ExistingOnly));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_TRUE(db.filePath().isEmpty());
    // A folder that does not exist fails the default mode's open too, with the same message.
    EXPECT_FALSE(db.open(home() + QStringLiteral("/no/such/folder.sqlite")));
    EXPECT_EQ(
        log.lines(),
        (QStringList(2, QStringLiteral("SQLite Opening Error: unable to open database file"))));

    log.clear();
    // With no connection open, a query fails at prepare and says so.
    EXPECT_FALSE(db.executeQuery(QStringLiteral("select 1")));
    EXPECT_EQ(log.lines().value(0), QStringLiteral("SQLite Prepare Failed: no database is open"));
}

TEST_F(SqliteWrapperTest, TransactionsCommitAndRollBack) {
    // The rolled-back 1 is gone and the committed 2 stays, so the table ends with one row.
    ASSERT_TRUE(db.beginTransaction());
    ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (1)")));
    ASSERT_TRUE(db.rollback());
    ASSERT_TRUE(db.beginDeferredTransaction());
    ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (2)")));
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(db.executeQuery(QStringLiteral("select v from t")),
              (SqlRows{{{QStringLiteral("v"), 2}}}));
    LogCapture log;
    // A commit with nothing open fails and leaves SQLITE_ERROR and SQLite's message readable from
    // the wrapper.
    EXPECT_FALSE(db.commit());  // nothing open
    EXPECT_EQ(db.errorCode(), SQLITE_ERROR);
    EXPECT_TRUE(db.errorMessage().contains(QStringLiteral("no transaction is active")));
}

// The bytes of a database file SQLite makes from sql.
QByteArray databaseBytes(const QString& folder, const QString& sql) {
    // The wrapper lives in an inner scope so it closes the file before its bytes are read; the
    // file is removed so the next call can reuse the name.
    const QString file = folder + QStringLiteral("/made.sqlite");
    {
        SqliteWrapper made(file);
        // Splitting on ';' runs each statement through executeNonQuery on its own.
        for (const QString& statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            EXPECT_TRUE(made.executeNonQuery(statement));
        }
    }
    QFile bytes(file);
    EXPECT_TRUE(bytes.open(QIODevice::ReadOnly));
    const QByteArray all = bytes.readAll();
    bytes.remove();
    return all;
}

// True only if the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

TEST_F(SqliteWrapperTest, FindsDamagedFilesAndFilesWithoutTheirTables) {
    const QByteArray sound = databaseBytes(home(), QStringLiteral("create table t (v)"));
    // Ten pages of rows, then the third page (a page of the table) overwritten.
    QByteArray scribbled = databaseBytes(
        home(), QStringLiteral("create table t (v); insert into t (v) select randomblob(900) "
                               "from (with recursive n(i) as (select 1 union all select i + 1 "
                               "from n where i < 40) select i from n)"));
    // Forty rows of 900-byte blobs span well over four 4096-byte pages, so page three lies inside
    // the table's data.
    ASSERT_GT(scribbled.size(), 4 * 4096);
    // Overwrites the bytes from offset 2 × 4096 = 8192 for one page, leaving the header page
    // intact.
    scribbled.replace(2 * 4096, 4096, QByteArray(4096, '\x55'));
    // A fixed, repeatable fill that is not a database header, expected to give "file is not a
    // database".
    QByteArray random(8192, Qt::Uninitialized);
    for (qsizetype i = 0; i < random.size(); ++i) {
        random[i] = char((i * 7919 + 13) % 251);
    }
    const struct {
        const char* name;
        QByteArray bytes;
        // "" matches any finding, since every text contains the empty one.
        const char* damage;  // the finding, "" for any, nullptr for none
    } cases[] = {
        {"sound", sound, nullptr},
        {"random bytes", random, "file is not a database"},
        {"empty file", QByteArray(), "no table t"},
        {"another table", databaseBytes(home(), QStringLiteral("create table u (v)")),
         "no table t"},
        {"scribbled page", scribbled, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = home() + QStringLiteral("/case.sqlite");
        ASSERT_TRUE(writeFile(file, c.bytes));
        SqliteWrapper connection;
        ASSERT_TRUE(connection.open(file, SqliteWrapper::OpenMode::ExistingOnly));
        // findDamage gets the tables the file must hold and answers with the finding, or nothing
        // when sound.
        const std::optional<QString> damage = connection.findDamage({QStringLiteral("t")});
        if (c.damage == nullptr) {
            EXPECT_FALSE(damage) << damage->toStdString();
        } else {
            ASSERT_TRUE(damage);
            EXPECT_TRUE(damage->contains(QString::fromLatin1(c.damage))) << damage->toStdString();
        }
    }
}

// A file another connection holds locked, or a closed connection, must not count as damaged; each
// check answers nothing and logs one Check Failed line.
TEST_F(SqliteWrapperTest, ALockedOrClosedFileIsNotCalledDamaged) {
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE; insert into t values (1);", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    LogCapture log;
    EXPECT_FALSE(db.findDamage({QStringLiteral("t")}));
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    db.close();
    EXPECT_FALSE(db.findDamage({QStringLiteral("t")}));
    EXPECT_EQ(log.lines().filter(QStringLiteral("SQLite Check Failed: ")).size(), 2)
        << log.lines().join('\n').toStdString();
}

TEST_F(SqliteWrapperTest, DamagedFilesAreKeptAsideWithTheirJournalsUnderDatedNames) {
    db.close();
    ASSERT_TRUE(writeFile(path() + QStringLiteral("-journal"), "journal"));
    // The new name is the path plus ".damaged-" and eight digits, a dash and six digits; the
    // journal moves along under the same new name.
    const QString first = SqliteWrapper::keepDamagedFileAside(path());
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^%1\\.damaged-\\d{8}-\\d{6}$").arg(QRegularExpression::escape(path())))
            .match(first)
            .hasMatch())
        << first.toStdString();
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-journal")));
    EXPECT_TRUE(QFile::exists(first));
    QFile journal(first + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_EQ(journal.readAll(), QByteArray("journal"));

    // A second damaged file, kept within the same second or not, leaves the first one be.
    ASSERT_TRUE(writeFile(path(), "second"));
    // A second move, even within the same second, must pick another name and leave the first kept
    // file in place.
    const QString second = SqliteWrapper::keepDamagedFileAside(path());
    EXPECT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFile::exists(first));

    LogCapture log;
    // With no file at the path, the move answers an empty name and logs "cannot move".
    EXPECT_TRUE(SqliteWrapper::keepDamagedFileAside(path()).isEmpty());  // nothing left to move
    EXPECT_TRUE(log.contains(QStringLiteral("SQLite Damaged: cannot move")));
}

TEST_F(SqliteWrapperTest, WithTheWriteAheadLogCommitsSyncOnlyWhenTheLogStartsAgain) {
    db.close();
    // Declared before the local connection so it outlives it; this local db hides the fixture's.
    SyncCountingVfs vfs;  // every connection opened from here on
    SqliteWrapper db;     // closed before the VFS goes
    // Owner-only permissions on the database, which the log's files are checked against below.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(db.open(path()));
    ASSERT_TRUE(db.switchToWriteAheadLog());
    const auto pageSize = db.executeQuery(QStringLiteral("PRAGMA page_size"));
    ASSERT_TRUE(pageSize && pageSize->size() == 1);
    const qint64 pageBytes = pageSize->first().value(QStringLiteral("page_size")).toLongLong();

    // 200 commits of about 16 pages each: over three times the log's 1000 pages before a copy.
    const QByteArray picture(64 * 1024, 'p');
    constexpr int kCommits = 200;
    vfs.reset();
    for (int i = 0; i < kCommits; ++i) {
        ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (?)"), picture));
        db.waitForLogCopies();  // each copy done before the next commit: the log's size is fixed
    }
    // The committing thread syncs only the log's header each time the log starts again (at
    // most once per 1000 pages); with a rollback journal every commit syncs.
    constexpr int kLogStarts = 1 + kCommits * 16 / 1000;
    EXPECT_LE(vfs.syncsOnThisThread(), kLogStarts);
    // Copies of the log into the file run and sync on other threads.
    EXPECT_GT(vfs.syncsOnOtherThreads(), 0) << "the log was never copied into the file";
    // Copied, the log starts again from its beginning instead of growing with every commit.
    const qint64 logBytes = QFileInfo(path() + QStringLiteral("-wal")).size();
    EXPECT_GT(logBytes, 0);
    // The log is bounded near 1000 frames: 1100 frames of page_size + 24 bytes each, plus a
    // 32-byte header, leaves margin while catching a log that grew with every commit.
    EXPECT_LT(logBytes, 1100 * (pageBytes + 24) + 32);
    // The log's files are the database's own: owner-only like the file.
    for (const char* suffix : {"-wal", "-shm"}) {
        // 0x0077 masks the group and other permission bits, which must all be clear.
        EXPECT_EQ(QFile::permissions(path() + QLatin1String(suffix)) & 0x0077, 0) << suffix;
    }

    // Closing copies nothing on the closing thread; every commit is there at the next open.
    vfs.reset();
    db.close();
    // No sync on the closing thread, yet all 200 rows are found after reopening.
    EXPECT_EQ(vfs.syncsOnThisThread(), 0);
    ASSERT_TRUE(db.open(path()));
    EXPECT_EQ(db.executeQuery(QStringLiteral("select count(*) as n from t where v = ?"), picture),
              (SqlRows{{{QStringLiteral("n"), kCommits}}}));

    // A clean end copies the log into the file, waiting for the disk, and empties it.
    ASSERT_TRUE(db.useWriteAheadLog());
    // An explicit copy syncs on this thread and leaves the -wal file at zero bytes.
    EXPECT_TRUE(db.copyLogIntoFile());
    EXPECT_GT(vfs.syncsOnThisThread(), 0);
    EXPECT_EQ(QFileInfo(path() + QStringLiteral("-wal")).size(), 0);
}

// A read-only connection must see all three commits whether the writer is still open, closed with
// the commits only in the log, or gone after the log was copied and its files removed. In every
// case it must log nothing.
TEST_F(SqliteWrapperTest, ReadOnlyConnectionsReadCommitsThatOnlyTheLogHolds) {
    const struct {
        const char* name;
        bool writerOpen;
        bool logCopiedAndRemoved;
    } cases[] = {
        {"writer open", true, false},
        {"writer closed, commits left in the log", false, false},
        {"log copied and its files gone", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reopens and empties the table, so every reader expects exactly three rows.
        ASSERT_TRUE(db.open(path()));
        ASSERT_TRUE(db.switchToWriteAheadLog());
        ASSERT_TRUE(db.executeNonQuery(QStringLiteral("delete from t")));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (?)"), i));
        }
        if (c.logCopiedAndRemoved) {
            ASSERT_TRUE(db.copyLogIntoFile());
        }
        if (!c.writerOpen) {
            db.close();
        }
        if (c.logCopiedAndRemoved) {
            ASSERT_TRUE(QFile::remove(path() + QStringLiteral("-wal")));
            ASSERT_TRUE(QFile::remove(path() + QStringLiteral("-shm")));
        }
        LogCapture log;
        SqliteWrapper reader;
        ASSERT_TRUE(reader.open(path(), SqliteWrapper::OpenMode::ReadOnly));
        EXPECT_EQ(reader.executeQuery(QStringLiteral("select count(*) as n from t")),
                  (SqlRows{{{QStringLiteral("n"), 3}}}));
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
        reader.close();
        db.close();
    }
}

TEST_F(SqliteWrapperTest, ReadersComingTogetherToAClosedLogAllRead) {
    // As at a launch: the log's index is rebuilt by the first connection to come to the file;
    // the others meanwhile wait for it instead of failing as busy.
    ASSERT_TRUE(db.switchToWriteAheadLog());
    // Fifty 8 KiB rows, so the log holds many pages to index.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (?)"),
                                       QByteArray(8192, char('a' + i % 26))));
    }
    constexpr int kReaders = 8;
    constexpr int kRounds = 20;
    LogCapture log;
    for (int round = 0; round < kRounds; ++round) {
        // Closing the last connection each round makes the next opener rebuild the log's index
        // while the others arrive.
        db.close();  // no connection left: the next one rebuilds the index
        std::atomic<int> ready = 0;
        std::atomic<int> counted = 0;
        std::vector<std::thread> readers;
        for (int r = 0; r < kReaders; ++r) {
            readers.emplace_back([&] {
                SqliteWrapper reader;
                // A reader that cannot open returns uncounted, which fails the round's check.
                if (!reader.open(path(), SqliteWrapper::OpenMode::ReadOnly)) {
                    return;
                }
                ++ready;
                // Every reader waits until all eight have opened, so their first queries meet the
                // index rebuild together.
                while (ready.load() < kReaders) {
                    std::this_thread::yield();
                }
                const auto rows =
                    reader.executeQuery(QStringLiteral("select count(*) as n from t"));
                if (rows == SqlRows{{{QStringLiteral("n"), 50}}}) {
                    ++counted;
                }
            });
        }
        for (std::thread& reader : readers) {
            reader.join();
        }
        ASSERT_EQ(counted.load(), kReaders) << "round " << round;
        ASSERT_TRUE(db.open(path()));
        ASSERT_TRUE(db.useWriteAheadLog());  // its close leaves the log as it is
    }
    // No reader's wait may surface as a logged busy or other failure in any round.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST(SqliteWrapperIdentifiers, UuidAndVersion) {
    const QString uuid = SqliteWrapper::createUuid();
    // An upper-case hex UUID in 8-4-4-4-12 groups; a second call must differ.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(uuid)
                    .hasMatch())
        << uuid.toStdString();
    EXPECT_NE(SqliteWrapper::createUuid(), uuid);
    // version() reports the linked sqlite3 library's version text.
    EXPECT_EQ(SqliteWrapper::version(), QString::fromLatin1(sqlite3_libversion()));
}

}  // namespace

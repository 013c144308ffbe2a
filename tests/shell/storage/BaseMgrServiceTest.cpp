/*
 * Exercises the database service against the sandbox documents folder. The first service copies
 * the packaged database into place and opens the one shared SqliteWrapper connection, and each
 * later service reopens that connection. A file found damaged is renamed aside, reported once
 * through takeDamagedDatabaseCopy, and replaced by a fresh seed. A clean-end note from
 * noteDatabaseLeftSound lets the next start skip the check, but only for the unchanged file, and
 * also moves an older rollback-journal file to write-ahead logging; tests close the shared
 * connection themselves whenever the next step must find the file afresh.
 */
#include "shell/storage/BaseMgrService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/core/Sandbox.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/TemporaryPackage.h"

namespace {

class BaseMgrServiceTest : public testsupport::PlatformTest {
protected:
    // The shared connection is a singleton that would otherwise stay open on this test's database
    // into the next test.
    void TearDown() override {
        SqliteWrapper::getInstense().close();
        PlatformTest::TearDown();
    }

    static QStringList documents() {
        return QDir(platform::Sandbox::documentsPath()).entryList(QDir::Files | QDir::Hidden);
    }
    // The documents without the database's write-ahead log files.
    static QStringList documentsBesideTheLog() {
        // SQLite keeps -wal and -shm files beside the database in write-ahead mode; dropping them
        // lets the checks count only the database and any damaged copy.
        QStringList files = documents();
        files.removeIf([](const QString& name) {
            return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm"));
        });
        return files;
    }
};

// Points the package at an empty folder while alive.
using EmptyPackage = testsupport::TemporaryPackage;

TEST_F(BaseMgrServiceTest, FirstServiceSeedsTheDatabaseAndOpensTheSharedConnection) {
    ASSERT_FALSE(QFile::exists(BaseMgrService::databasePath()));
    BaseMgrService service;
    EXPECT_EQ(documentsBesideTheLog(), QStringList{QStringLiteral("db.sqlite")});  // no temporary
    EXPECT_EQ(SqliteWrapper::getInstense().filePath(), BaseMgrService::databasePath());
    // The packaged seed brings exactly one settings row, pid 1 with show_hint 1.
    const auto settings = service.executeQuery(QStringLiteral("select * from pelmora_setting"));
    ASSERT_TRUE(settings.has_value());
    ASSERT_EQ(settings->size(), 1);
    EXPECT_EQ(settings->at(0).value(QStringLiteral("pid")), QVariant(1));
    EXPECT_EQ(settings->at(0).value(QStringLiteral("show_hint")), QVariant(1));

    const auto max = service.executeQuery(QStringLiteral("select max(pID) from pelmora_photo"));
    ASSERT_TRUE(max.has_value());
    ASSERT_EQ(max->size(), 1);
    // max over no rows is NULL, so the packaged photo table starts empty.
    EXPECT_TRUE(max->at(0).value(QStringLiteral("max(pID)")).isNull());
}

// A second service reopens the shared connection rather than opening its own, so the first
// service's open transaction ends without a commit; destroying a service does not close the
// connection either.
TEST_F(BaseMgrServiceTest, EachServiceReopensAndNoneCloses) {
    BaseMgrService first;
    ASSERT_TRUE(first.executeNonQuery(
        QStringLiteral("insert into trevask_category (cname) values (?)"), QStringLiteral("kept")));
    ASSERT_TRUE(first.beginTransaction());
    ASSERT_TRUE(
        first.executeNonQuery(QStringLiteral("insert into trevask_category (cname) values (?)"),
                              QStringLiteral("uncommitted")));
    {
        // Reopening closes the connection, which drops the open transaction; the existing file
        // is kept, not seeded again.
        BaseMgrService second;
    }
    EXPECT_FALSE(SqliteWrapper::getInstense().filePath().isEmpty());
    const auto names = first.executeQuery(QStringLiteral("select cname from trevask_category"));
    // Only the committed row is left: the uncommitted insert went with the dropped transaction.
    EXPECT_EQ(names, (SqlRows{{{QStringLiteral("cname"), QStringLiteral("kept")}}}));
}

// With the package emptied the seed is missing, so neither a file nor a working connection
// appears; once the package is back, the next service seeds normally.
TEST_F(BaseMgrServiceTest, MissingSeedLeavesNoDatabaseAndTheNextStartSeeds) {
    {
        EmptyPackage package;
        LogCapture log;
        BaseMgrService service;
        EXPECT_TRUE(documents().isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("SQLite Seed Failed: no packaged database for ")));
        EXPECT_TRUE(log.contains(QStringLiteral("SQLite Opening Error: ")));
        // executeQuery gives nullopt on failure, which tests false here.
        EXPECT_FALSE(service.executeQuery(QStringLiteral("select * from pelmora_setting")));
        EXPECT_FALSE(service.beginTransaction());
    }
    BaseMgrService service;
    EXPECT_TRUE(service.executeQuery(QStringLiteral("select * from pelmora_setting")));
}

// A plain file named blocker stands where a folder is needed, so the destination blocker/db cannot
// be created.
TEST_F(BaseMgrServiceTest, FailedCopyLeavesNothing) {
    QFile blocker(home() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString seed = BaseMgrService::databasePath();
    // seed holds the database path taken before this service seeds it, so once seeded it is a real
    // source file for seedDatabase.
    BaseMgrService service;  // seeds a real copy to use as the source
    // Capture starts after the service, so only the failed copy's message is counted.
    LogCapture log;
    EXPECT_FALSE(BaseMgrService::seedDatabase(seed, blocker.fileName() + QStringLiteral("/db")));
    EXPECT_EQ(log.lines().size(), 1);
    // Nothing but the blocker is left in home: the failed copy leaves no partial file.
    EXPECT_EQ(QDir(home()).entryList(QDir::Files), QStringList{QStringLiteral("blocker")});
}

// Two damaged files, one of filler bytes and one of zero length, each go through the same start.
TEST_F(BaseMgrServiceTest, DamagedOrEmptyDatabaseIsKeptAsideAndReplacedByAFreshSeed) {
    const QString path = BaseMgrService::databasePath();
    ASSERT_TRUE(QDir().mkpath(platform::Sandbox::documentsPath()));
    // Deterministic filler, so each run writes the same bytes.
    QByteArray random(8192, Qt::Uninitialized);
    for (qsizetype i = 0; i < random.size(); ++i) {
        random[i] = char((i * 7919 + 13) % 251);
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"random bytes", random}, {"empty file", QByteArray()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's database, damaged copy and log files, so each case starts
        // with only the file it writes.
        for (const QString& name : documents()) {
            ASSERT_TRUE(QFile::remove(platform::Sandbox::documentsPath() + "/" + name));
        }
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        }
        LogCapture log;
        BaseMgrService service;
        // The copy path is handed out once and then cleared, so the second call reads empty.
        const QString aside = BaseMgrService::takeDamagedDatabaseCopy();
        EXPECT_TRUE(BaseMgrService::takeDamagedDatabaseCopy().isEmpty()) << "reported once";
        ASSERT_TRUE(aside.startsWith(path + QStringLiteral(".damaged-"))) << aside.toStdString();
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The aside copy holds the damaged bytes unchanged.
        EXPECT_EQ(kept.readAll(), c.bytes);
        // db.sqlite and the damaged copy, nothing else
        EXPECT_EQ(documentsBesideTheLog().size(), 2);
        EXPECT_TRUE(log.contains(QStringLiteral("SQLite Damaged: ")));

        // The replacement is a working fresh seed: the settings row is there and writes succeed.
        const auto settings = service.executeQuery(QStringLiteral("select * from pelmora_setting"));
        ASSERT_TRUE(settings.has_value());
        EXPECT_EQ(settings->size(), 1);
        EXPECT_TRUE(service.executeNonQuery(
            QStringLiteral("insert into trevask_category (cname) values (?)"), c.name));
        SqliteWrapper::getInstense().close();  // the next case comes to the file afresh
    }
}

// A file that opens and passes the check stays in place with its data, and no damaged copy is
// made.
TEST_F(BaseMgrServiceTest, SoundDatabaseIsKeptAndNothingIsReported) {
    {
        BaseMgrService first;
        ASSERT_TRUE(first.executeNonQuery(
            QStringLiteral("insert into trevask_category (cname) values (?)"), "mine"));
    }
    // Closing forces the next service to reopen and check the file instead of reusing the open
    // connection.
    SqliteWrapper::getInstense().close();
    BaseMgrService service;  // comes to the file afresh: checked, found sound
    EXPECT_TRUE(BaseMgrService::takeDamagedDatabaseCopy().isEmpty());
    EXPECT_EQ(documentsBesideTheLog(), QStringList{QStringLiteral("db.sqlite")});
    EXPECT_EQ(service.executeQuery(QStringLiteral("select cname from trevask_category")),
              (SqlRows{{{QStringLiteral("cname"), QStringLiteral("mine")}}}));
}

// Each case writes a row, may note a clean end, then overwrites the first 16 bytes so any check
// finds the file damaged; a damaged copy therefore shows that the check ran. Only a note that
// still stands, on a file whose size, time and number match it, skips the check.
TEST_F(BaseMgrServiceTest, ACleanEndsNoteSparesTheCheckOnlyOfTheFileItLeft) {
    const QString path = BaseMgrService::databasePath();
    const struct {
        const char* name;
        bool noted;
        bool timeKept;  // the damage keeps the file's size, modification time and number
        bool checked;
        bool laterCommit = false;  // a later run committed and ended without a note
    } cases[] = {
        {"noted and left as it was", true, true, false},
        {"noted, then changed", true, false, true},
        {"not noted", false, true, true},
        {"noted, then committed into the log only", true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : documents()) {
            ASSERT_TRUE(QFile::remove(platform::Sandbox::documentsPath() + "/" + name));
        }
        // Removes the clean-end note a previous case may have left in the caches folder.
        QFile::remove(platform::Sandbox::cachesPath() + QStringLiteral("/db.sqlite.left"));
        {
            BaseMgrService first;
            ASSERT_TRUE(first.executeNonQuery(
                QStringLiteral("insert into trevask_category (cname) values (?)"), "mine"));
        }
        if (c.noted) {
            BaseMgrService::noteDatabaseLeftSound();
        }
        SqliteWrapper::getInstense().close();
        if (c.laterCommit) {
            // The file itself stays as noted; the commit sits in the write-ahead log.
            BaseMgrService later;
            ASSERT_TRUE(later.executeNonQuery(
                QStringLiteral("insert into trevask_category (cname) values (?)"), "later"));
            SqliteWrapper::getInstense().close();
        }

        // The header overwritten in place: the library no longer takes the file for a database.
        struct stat before = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        // Lets the clock move on, so the overwrite gets a later modification time than the one
        // recorded in before.
        QThread::msleep(5);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_EQ(file.write(QByteArray(16, 'x')), 16);
        }
        if (c.timeKept) {
            // Puts back the access and modification times read before the write, so size, time and
            // file number all match what the note saw.
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }

        LogCapture log;
        { BaseMgrService service; }
        // A damaged copy appears only if the start checked the file.
        EXPECT_EQ(!BaseMgrService::takeDamagedDatabaseCopy().isEmpty(), c.checked);
        SqliteWrapper::getInstense().close();
    }
}

// The database file is removed while its -wal file still holds a committed row; the fresh seed
// must not replay that log, so the count is 0 and nothing is logged.
TEST_F(BaseMgrServiceTest, AFreshSeedTakesNothingFromTheLogOfTheFileItReplaces) {
    {
        BaseMgrService first;
        ASSERT_TRUE(first.executeNonQuery(
            QStringLiteral("insert into trevask_category (cname) values (?)"), "gone"));
    }
    SqliteWrapper::getInstense().close();  // the commit stays in the log
    // A non-empty log file shows the commit is still outside the main file.
    ASSERT_GT(QFileInfo(BaseMgrService::databasePath() + QStringLiteral("-wal")).size(), 0);
    ASSERT_TRUE(QFile::remove(BaseMgrService::databasePath()));

    LogCapture log;
    BaseMgrService service;  // seeds again
    EXPECT_TRUE(BaseMgrService::takeDamagedDatabaseCopy().isEmpty());
    EXPECT_EQ(service.executeQuery(
                  QStringLiteral("select count(*) as n from trevask_category where cname = ?"),
                  QStringLiteral("gone")),
              (SqlRows{{{QStringLiteral("n"), 0}}}));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(BaseMgrServiceTest, AnEarlierVersionsFileSwitchesToTheLogOnlyAtACleanEnd) {
    const auto journalMode = [](BaseMgrService& service) {
        const auto rows = service.executeQuery(QStringLiteral("PRAGMA journal_mode"));
        return rows && rows->size() == 1
                   ? rows->first().value(QStringLiteral("journal_mode")).toString()
                   : QString();
    };
    {
        BaseMgrService first;
        EXPECT_EQ(journalMode(first), QStringLiteral("wal"));  // a fresh copy keeps one at once
    }
    SqliteWrapper::getInstense().close();
    {
        // As an earlier version left its file: a rollback journal.
        SqliteWrapper earlier;
        // A separate SqliteWrapper, not the shared one, sets the old journal mode directly on the
        // file.
        ASSERT_TRUE(earlier.open(BaseMgrService::databasePath()));
        ASSERT_TRUE(earlier.executeQuery(QStringLiteral("PRAGMA journal_mode = DELETE")));
    }

    BaseMgrService service;
    // At a launch other connections read the file: it is not switched under them.
    EXPECT_EQ(journalMode(service), QStringLiteral("delete"));
    ASSERT_TRUE(service.executeNonQuery(
        QStringLiteral("insert into trevask_category (cname) values (?)"), "kept"));
    // Noting the clean end is where the switch happens, so the mode reads wal right after it.
    BaseMgrService::noteDatabaseLeftSound();
    EXPECT_EQ(journalMode(service), QStringLiteral("wal"));
    SqliteWrapper::getInstense().close();

    LogCapture log;
    BaseMgrService next;  // the file as the clean end left it: spared the check, and logged
    EXPECT_EQ(journalMode(next), QStringLiteral("wal"));
    EXPECT_EQ(next.executeQuery(
                  QStringLiteral("select count(*) as n from trevask_category where cname = ?"),
                  QStringLiteral("kept")),
              (SqlRows{{{QStringLiteral("n"), 1}}}));
    // No lines: the start neither checked nor reported the file.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

// The packaged schema keeps number-like text exactly as written, and the photo key reuses a freed
// largest value.
TEST_F(BaseMgrServiceTest, PackagedSchemaKeepsNumberTextsAndReusesTheLargestKey) {
    BaseMgrService service;
    const QString insert = QStringLiteral(
        "insert into pelmora_photo(aID, pCreateDate, pModifyDate, pOriginFilepath, pTitle, cid, "
        "eid, isTemp, platitude, plongitude, attribute_01) values(?,?,?,?,?,?,?,?,?,?,?)");
    const QString date = QStringLiteral("2011-05-03 10:22:11 +0000");
    // Two identical photos take pIDs 1 and 2.
    for (int photo = 1; photo <= 2; ++photo) {
        ASSERT_TRUE(service.executeNonQuery(
            insert, 3, date, date, QStringLiteral("P/origin.jpg"), QStringLiteral("P"), 4, 0, false,
            QStringLiteral("9999999.0"), QStringLiteral("12.50"), QStringLiteral("0")));
    }
    ASSERT_TRUE(
        service.executeNonQuery(QStringLiteral("delete from pelmora_photo where pID = ?"), 2));
    // With 2 deleted the largest key is 1, so this insert gets 2 again, as SQLite does for a rowid
    // key without AUTOINCREMENT.
    ASSERT_TRUE(service.executeNonQuery(insert, 3, date, date, QStringLiteral("P/origin.jpg"),
                                        QStringLiteral("P"), 4, 0, true, QStringLiteral("1.0"),
                                        QStringLiteral("2.0"), QStringLiteral("1")));
    const auto rows = service.executeQuery(QStringLiteral(
        "select pID, aID, isTemp, platitude, plongitude, attribute_01 from pelmora_photo "
        "order by pID"));
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 2);
    const QVariantMap first = rows->at(0);
    EXPECT_EQ(first.value(QStringLiteral("platitude")), QVariant(QStringLiteral("9999999.0")));
    EXPECT_EQ(first.value(QStringLiteral("plongitude")), QVariant(QStringLiteral("12.50")));
    EXPECT_EQ(first.value(QStringLiteral("attribute_01")), QVariant(QStringLiteral("0")));
    EXPECT_EQ(first.value(QStringLiteral("aID")), QVariant(3));
    // The bool false is bound as the integer 0.
    EXPECT_EQ(first.value(QStringLiteral("isTemp")), QVariant(0));
    EXPECT_EQ(rows->at(1).value(QStringLiteral("pID")), QVariant(2));  // the deleted key again
    EXPECT_EQ(rows->at(1).value(QStringLiteral("isTemp")), QVariant(1));

    // 05 reads back with its leading zero, so pStar keeps text too.
    ASSERT_TRUE(service.executeNonQuery(QStringLiteral("update pelmora_photo set pStar = ?"),
                                        QStringLiteral("05")));
    EXPECT_EQ(service.executeQuery(QStringLiteral("select distinct pStar from pelmora_photo")),
              (SqlRows{{{QStringLiteral("pStar"), QStringLiteral("05")}}}));
}

}  // namespace

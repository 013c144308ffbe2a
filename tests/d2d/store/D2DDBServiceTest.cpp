/*
 * Checks the device-link database singleton. It must open a file of its own, apart from the shared
 * SqliteWrapper's, that only its owner can read or write and that logs commits ahead. Without a
 * packaged seed it must make its tables and still run statements. Empty and NULL columns must read
 * back empty. After each test the fixture closes the singleton's connection before the base
 * teardown runs.
 */
#include "d2d/store/D2DDBService.h"

#include <QFile>

#include <gtest/gtest.h>

#include "d2d/store/D2DSqliteWrapper.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/TemporaryPackage.h"

namespace {

class D2DDBServiceTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        D2DSqliteWrapper::getInstense().close();
        PlatformTest::TearDown();
    }
};

TEST_F(D2DDBServiceTest, OpensTheSeededCopyOfItsOwnFile) {
    D2DDBService& db = D2DDBService::sharedD2DDBService();
    EXPECT_EQ(D2DSqliteWrapper::getInstense().filePath(), D2DDBService::databasePath());
    // Both wrappers are singletons, so comparing their addresses shows the two databases do not
    // share one connection object.
    EXPECT_NE(&D2DSqliteWrapper::getInstense(), &SqliteWrapper::getInstense());
    EXPECT_TRUE(QFile::exists(D2DDBService::databasePath()));
    // 0x0077 covers the group and other read, write and execute bits, so a result of zero leaves
    // access to the owner alone.
    EXPECT_EQ(QFile::permissions(D2DDBService::databasePath()) & 0x0077, 0);  // owner-only
    EXPECT_EQ(db.getMaxMessageID(), 0);
    EXPECT_EQ(db.getMaxPicID(), 0);
    // Commits go to a write-ahead log, owner-only like the file.
    EXPECT_EQ(db.executeQuery(QStringLiteral("PRAGMA journal_mode")),
              (SqlRows{{{QStringLiteral("journal_mode"), QStringLiteral("wal")}}}));
    EXPECT_EQ(QFile::permissions(D2DDBService::databasePath() + QStringLiteral("-wal")) & 0x0077,
              0);
}

TEST_F(D2DDBServiceTest, WithoutAPackagedCopyTheTablesAreMadeAndStatementsWork) {
    // With an empty package there is no copy to seed from, so the service logs the seed failure
    // and builds its tables itself.
    testsupport::TemporaryPackage emptyPackage;
    LogCapture log;
    D2DDBService& db = D2DDBService::sharedD2DDBService();
    EXPECT_TRUE(log.contains(QStringLiteral("SQLite Seed Failed")));
    D2DUserInfoDO user;
    user.setDeviceID(QStringLiteral("peer-1"));
    EXPECT_TRUE(db.insertUserInfo(user));
    EXPECT_TRUE(db.getUserInfoByDeviceID(QStringLiteral("peer-1")));
    auto message = D2DMessageInfoDO::init();
    EXPECT_TRUE(db.insertMessage(*message));
    // On fresh tables the first stored message is given ID 1.
    EXPECT_EQ(message->MessageID(), 1);
}

TEST_F(D2DDBServiceTest, EmptyAndNullColumnsKeepTheNewRecordsValues) {
    D2DDBService& db = D2DDBService::sharedD2DDBService();
    ASSERT_TRUE(db.executeNonQuery(QStringLiteral(
        "INSERT INTO d2d_userinfo(DeviceID, UserName, UserSex, UserType, LastConnectDate) "
        "VALUES('peer-2', '', NULL, '1', 1700000000.5)")));
    const auto user = db.getUserInfoByDeviceID(QStringLiteral("peer-2"));
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->UserName().isEmpty());
    EXPECT_TRUE(user->UserSex().isEmpty());
    // The stored 1700000000.5 seconds comes back as 1700000000500 milliseconds, so the fraction of
    // a second survives.
    EXPECT_EQ(user->LastConnectDate().toMSecsSinceEpoch(), qint64(1700000000500));
    // An empty device ID matches no record.
    EXPECT_FALSE(db.getUserInfoByDeviceID(QString()));
}

}  // namespace

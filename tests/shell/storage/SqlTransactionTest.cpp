/*
 * Tests SqlTransaction as a scope guard over SqliteWrapper. Constructing it begins a transaction,
 * leaving its scope without commit() rolls back, and commit() succeeds once. A guard whose begin
 * fails stays inactive and leaves an outer transaction untouched. Each test gets a fresh file with
 * table t of one untyped column.
 */
#include "shell/storage/SqlTransaction.h"

#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

class SqlTransactionTest : public testsupport::PlatformTest {
protected:
    // The base set-up runs first, before home() is used for the database file.
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(db.open(home() + QStringLiteral("/test.sqlite")));
        ASSERT_TRUE(db.executeNonQuery(QStringLiteral("create table t (v)")));
    }

    // Takes value() of the optional unchecked: the select is expected to succeed.
    qsizetype rowCount() {
        return db.executeQuery(QStringLiteral("select * from t")).value().size();
    }

    SqliteWrapper db;
};

TEST_F(SqlTransactionTest, RollsBackUnlessCommitted) {
    {
        SqlTransaction transaction(db);
        ASSERT_TRUE(transaction.isActive());
        ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (1)")));
    }
    // The first guard left its scope uncommitted, so its insert was rolled back.
    EXPECT_EQ(rowCount(), 0);
    {
        SqlTransaction transaction(db);
        ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (1)")));
        EXPECT_TRUE(transaction.commit());
        EXPECT_FALSE(transaction.isActive());
        // After a commit the guard is inactive, and a second commit answers false.
        EXPECT_FALSE(transaction.commit());  // nothing left to commit
    }
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(SqlTransactionTest, FailedBeginTouchesNothing) {
    ASSERT_TRUE(db.beginTransaction());
    ASSERT_TRUE(db.executeNonQuery(QStringLiteral("insert into t values (1)")));
    {
        LogCapture log;
        // The begin fails because the outer transaction is open; the guard must then neither
        // commit nor roll back that outer one when it goes.
        SqlTransaction nested(db);  // a transaction is already open
        EXPECT_FALSE(nested.isActive());
        EXPECT_FALSE(nested.commit());
        // The inactive guard's commit and its destruction add no lines of their own.
        EXPECT_EQ(log.lines().size(), 1);  // only the failed begin
    }
    ASSERT_TRUE(db.commit());  // the outer transaction survived
    EXPECT_EQ(rowCount(), 1);
}

}  // namespace

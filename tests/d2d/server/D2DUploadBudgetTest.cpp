#include "d2d/server/D2DUploadBudget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace {

class D2DUploadBudgetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    void writeFile(const QString& name, qsizetype size) const {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(name)).path()));
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(size, 'x')), size);
    }

    std::shared_ptr<D2DUploadBudget> budget(qint64 limit) const {
        return std::make_shared<D2DUploadBudget>(m_dir.path(), limit);
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(D2DUploadBudgetTest, CountsTheFolderInWholeBlocksAndDropsPartialFilesOfEarlierRuns) {
    writeFile(QStringLiteral("peer-1/P00000001.jpg"), 10);
    writeFile(QStringLiteral("peer-2/P00000002.jpg"), 5000);
    writeFile(QStringLiteral("peer-2/.upload-Ab12Cd"), 3000);
    EXPECT_EQ(budget(qint64(1) << 20)->used(), 4096 + 8192);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("peer-2/.upload-Ab12Cd"))));
}

TEST_F(D2DUploadBudgetTest, ReservesUpToTheLimitAndTakesRoomBackWhenAReservationEnds) {
    const auto limited = budget(100000);
    auto first = limited->reserve(60000);
    ASSERT_TRUE(first.has_value());
    auto second = limited->reserve(40000);
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(limited->reserve(1).has_value());
    first.reset();
    EXPECT_TRUE(limited->reserve(60000).has_value());
    EXPECT_FALSE(limited->reserve(-1).has_value());
}

TEST_F(D2DUploadBudgetTest, KeptUploadCountsItsFileAndAReplacedFileNoLonger) {
    writeFile(QStringLiteral("peer/P00000001.jpg"), 9000);  // 12288 counted
    const auto limited = budget(100000);
    ASSERT_EQ(limited->used(), 12288);
    auto reservation = limited->reserve(50000);
    ASSERT_TRUE(reservation.has_value());
    writeFile(QStringLiteral("peer/.upload-1"), 5000);
    EXPECT_FALSE(reservation->keepAs(path(QStringLiteral("peer/.upload-1")),
                                     path(QStringLiteral("peer/P00000002.jpg"))));
    EXPECT_EQ(limited->used(), 12288 + 8192);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("peer/.upload-1"))));

    auto again = limited->reserve(50000);
    ASSERT_TRUE(again.has_value());
    writeFile(QStringLiteral("peer/.upload-2"), 100);
    EXPECT_FALSE(again->keepAs(path(QStringLiteral("peer/.upload-2")),
                               path(QStringLiteral("peer/P00000001.jpg"))));
    EXPECT_EQ(limited->used(), 4096 + 8192);
    EXPECT_EQ(QFileInfo(path(QStringLiteral("peer/P00000001.jpg"))).size(), 100);
}

TEST_F(D2DUploadBudgetTest, FailedMoveGivesTheRoomBack) {
    const auto limited = budget(100000);
    auto reservation = limited->reserve(50000);
    ASSERT_TRUE(reservation.has_value());
    EXPECT_TRUE(reservation->keepAs(path(QStringLiteral("missing")),
                                    path(QStringLiteral("P00000001.jpg"))));
    EXPECT_EQ(limited->used(), 0);
}

// Others (the device-link manager) take pictures away; the budget notices when it looks full.
TEST_F(D2DUploadBudgetTest, RoomOfFilesTakenAwayComesBack) {
    writeFile(QStringLiteral("peer/P00000001.jpg"), 60000);
    const auto limited = budget(100000);
    EXPECT_FALSE(limited->reserve(50000).has_value());
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("peer/P00000001.jpg"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return limited->reserve(50000).has_value(); }, 10000));
}

}  // namespace

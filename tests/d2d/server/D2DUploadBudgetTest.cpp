#include "d2d/server/D2DUploadBudget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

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

    QString m_dirPath() const { return m_dir.path(); }

    std::shared_ptr<D2DUploadBudget> budget(
        qint64 limit, qint64 sharePerAddress = std::numeric_limits<qint64>::max()) const {
        return std::make_shared<D2DUploadBudget>(m_dir.path(), limit, sharePerAddress);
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

// A reservation holds the bytes that arrived, never the length a head announced: a client that
// announces much and sends little holds little.
TEST_F(D2DUploadBudgetTest, AReservationHoldsWhatArrivedUpToTheLimit) {
    const auto limited = budget(100000);
    std::vector<D2DUploadBudget::Reservation> announced;
    for (int i = 0; i < 10; ++i) {
        auto reservation = limited->reserve(90000);
        ASSERT_TRUE(reservation.has_value()) << i;
        announced.push_back(std::move(*reservation));
    }
    EXPECT_EQ(limited->used(), 0);
    ASSERT_TRUE(announced[0].grow(60000));
    ASSERT_TRUE(announced[1].grow(40000));
    EXPECT_EQ(limited->used(), 100000);
    EXPECT_FALSE(announced[2].grow(1));
    EXPECT_EQ(announced[2].bytes(), 0);
    EXPECT_FALSE(limited->reserve(1).has_value());
    announced.erase(announced.begin());
    EXPECT_EQ(limited->used(), 40000);
    EXPECT_TRUE(limited->reserve(60000).has_value());
    EXPECT_FALSE(limited->reserve(60001).has_value());
    EXPECT_FALSE(limited->reserve(-1).has_value());
}

// What one address's uploads hold together stays within its share, whatever room the budget has;
// other addresses are not held back by it.
TEST_F(D2DUploadBudgetTest, AnAddressHoldsAtMostItsShare) {
    const auto shared = budget(100000, 40000);
    const QHostAddress greedy(QStringLiteral("127.0.0.2"));
    const QHostAddress other(QStringLiteral("127.0.0.3"));
    auto first = shared->reserve(30000, greedy);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(first->grow(30000));
    EXPECT_FALSE(shared->reserve(10001, greedy).has_value());
    auto second = shared->reserve(10000, greedy);
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->grow(10001));
    EXPECT_TRUE(second->grow(10000));
    EXPECT_EQ(shared->heldBy(greedy), 40000);
    auto third = shared->reserve(40000, other);
    ASSERT_TRUE(third.has_value());
    EXPECT_TRUE(third->grow(40000));
    EXPECT_FALSE(third->grow(1));
    EXPECT_EQ(shared->used(), 80000);
    second.reset();
    EXPECT_EQ(shared->heldBy(greedy), 30000);
    first.reset();
    EXPECT_EQ(shared->heldBy(greedy), 0);
    EXPECT_EQ(shared->used(), 40000);
}

// A picture that was kept still counts for the address that sent it, until it is taken away.
TEST_F(D2DUploadBudgetTest, AKeptPictureCountsForItsSenderUntilItIsTakenAway) {
    const auto shared = budget(100000, 40000);
    const QHostAddress sender(QStringLiteral("127.0.0.2"));
    auto reservation = shared->reserve(30000, sender);
    ASSERT_TRUE(reservation.has_value());
    ASSERT_TRUE(reservation->grow(30000));
    writeFile(QStringLiteral("peer/.upload-1"), 30000);
    ASSERT_FALSE(reservation->keepAs(path(QStringLiteral("peer/.upload-1")),
                                     path(QStringLiteral("peer/P00000001.jpg"))));
    EXPECT_EQ(shared->heldBy(sender), 32768);
    EXPECT_FALSE(shared->reserve(10000, sender).has_value());
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("peer/P00000001.jpg"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shared->reserve(10000, sender).has_value(); }, 10000));
    EXPECT_EQ(shared->heldBy(sender), 0);
}

// The one that takes a kept picture in says so, and its room is free at once, with no wait for the
// next count of the folder: handed over (about to be taken in), it leaves its sender's share while
// it is still there; taken away, it counts no more at all.
TEST_F(D2DUploadBudgetTest, APictureHandedOverOrTakenAwayFreesItsRoomAtOnce) {
    const QHostAddress sender(QStringLiteral("127.0.0.2"));
    const QString kept = path(QStringLiteral("peer/P00000001.jpg"));
    const auto keptPicture = [&](const std::shared_ptr<D2DUploadBudget>& shared) {
        auto reservation = shared->reserve(30000, sender);
        ASSERT_TRUE(reservation.has_value());
        ASSERT_TRUE(reservation->grow(30000));
        writeFile(QStringLiteral("peer/.upload-1"), 30000);
        ASSERT_FALSE(reservation->keepAs(path(QStringLiteral("peer/.upload-1")), kept));
        // A count of the folder is only just over: none comes before the budget is asked again.
        ASSERT_FALSE(shared->reserve(40000, sender).has_value());
    };
    {
        const auto shared = budget(100000, 40000);
        keptPicture(shared);
        shared->handOver(kept);
        EXPECT_EQ(shared->heldBy(sender), 0);
        EXPECT_EQ(shared->used(), 32768) << "still there, so still in the budget";
        EXPECT_TRUE(shared->reserve(40000, sender).has_value());
        ASSERT_TRUE(QFile::remove(kept));
        shared->forgetTakenAway();
        EXPECT_EQ(shared->used(), 0);
    }
    {
        const auto shared = budget(100000, 40000);
        keptPicture(shared);
        shared->forgetTakenAway();  // not taken away yet: nothing changes
        EXPECT_EQ(shared->heldBy(sender), 32768);
        ASSERT_TRUE(QFile::remove(kept));
        shared->forgetTakenAway();
        EXPECT_EQ(shared->heldBy(sender), 0);
        EXPECT_EQ(shared->used(), 0);
        EXPECT_TRUE(shared->reserve(40000, sender).has_value());
    }
}

TEST_F(D2DUploadBudgetTest, KeptUploadCountsItsFileAndAReplacedFileNoLonger) {
    writeFile(QStringLiteral("peer/P00000001.jpg"), 9000);  // 12288 counted
    const auto limited = budget(100000);
    ASSERT_EQ(limited->used(), 12288);
    auto reservation = limited->reserve(50000);
    ASSERT_TRUE(reservation.has_value());
    ASSERT_TRUE(reservation->grow(5200));  // the body: the file and its multipart lines
    writeFile(QStringLiteral("peer/.upload-1"), 5000);
    EXPECT_FALSE(reservation->keepAs(path(QStringLiteral("peer/.upload-1")),
                                     path(QStringLiteral("peer/P00000002.jpg"))));
    EXPECT_EQ(limited->used(), 12288 + 8192);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("peer/.upload-1"))));

    auto again = limited->reserve(50000);
    ASSERT_TRUE(again.has_value());
    ASSERT_TRUE(again->grow(300));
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
    ASSERT_TRUE(reservation->grow(50000));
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

// The disk's floor counts what the uploads under way announced and have yet to send, beside what
// the disk has free now: an upload that would take it below the floor is refused at its head, and
// one whose rest the disk no longer holds (others filled it) is stopped as it grows.
TEST_F(D2DUploadBudgetTest, UploadsUnderWayCountWhatTheyStillAnnouncedAgainstTheDiskFloor) {
    qint64 free = 10000;  // a small disk with 9000 bytes above its floor
    const auto floored = std::make_shared<D2DUploadBudget>(
        m_dirPath(), qint64(1) << 20, std::numeric_limits<qint64>::max(),
        D2DUploadBudget::DiskFloor{1000, [&free] { return free; }});
    auto refusal = D2DUploadBudget::Refusal::Budget;
    auto first = floored->reserve(4000);
    auto second = floored->reserve(4000);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(floored->reserve(1001, {}, &refusal).has_value());
    EXPECT_EQ(refusal, D2DUploadBudget::Refusal::Disk);
    EXPECT_EQ(floored->used(), 0);  // the budget itself counts only what arrived
    // What arrives was counted already: the room left above the floor stays the same.
    ASSERT_TRUE(first->grow(2500));
    free -= 2500;
    EXPECT_FALSE(floored->reserve(1001).has_value());
    EXPECT_TRUE(floored->reserve(1000).has_value());
    // Another program takes 1500 bytes of the disk: the rest of both no longer fits, and the one
    // that grows next is stopped.
    free -= 1500;
    EXPECT_FALSE(second->grow(100));
    EXPECT_EQ(second->bytes(), 0);
    second.reset();
    // Its rest no longer counts; the first one's 1500 still do.
    EXPECT_FALSE(floored->reserve(3501).has_value());
    EXPECT_TRUE(floored->reserve(3500).has_value());
    ASSERT_TRUE(first->grow(1500));
    free -= 1500;
    // Bytes beyond what was announced are new to the disk.
    EXPECT_FALSE(first->grow(3501));
    EXPECT_TRUE(first->grow(3500));
}

// Without a source of its own the floor is kept on the disk under the folder, or, while the folder
// is not there yet, under its nearest parent that is: a floor beyond any disk refuses, a floor of
// one byte does not.
TEST_F(D2DUploadBudgetTest, TheFloorIsKeptOnTheDiskUnderTheFolderOrItsNearestParent) {
    struct Case {
        QString folder;
        qint64 floor;
        bool accepted;
    };
    const qint64 beyondAnyDisk = qint64(1) << 62;
    for (const Case& c : {
             Case{QString(), 1, true},
             Case{QString(), beyondAnyDisk, false},
             Case{QStringLiteral("/absent"), 1, true},
             Case{QStringLiteral("/absent"), beyondAnyDisk, false},
             Case{QStringLiteral("/absent/too"), beyondAnyDisk, false},
         }) {
        const auto floored = std::make_shared<D2DUploadBudget>(
            m_dirPath() + c.folder, qint64(1) << 20, std::numeric_limits<qint64>::max(),
            D2DUploadBudget::DiskFloor{c.floor, {}});
        auto refusal = D2DUploadBudget::Refusal::Budget;
        auto room = floored->reserve(1000, {}, &refusal);
        EXPECT_EQ(room.has_value(), c.accepted) << c.folder.toStdString() << " " << c.floor;
        if (!c.accepted) {
            EXPECT_EQ(refusal, D2DUploadBudget::Refusal::Disk) << c.folder.toStdString();
        } else {
            EXPECT_TRUE(room->grow(1000)) << c.folder.toStdString();
        }
    }
}

TEST_F(D2DUploadBudgetTest, AFullBudgetIsNoDiskRefusal) {
    const auto floored = std::make_shared<D2DUploadBudget>(
        m_dirPath(), 1000, std::numeric_limits<qint64>::max(),
        D2DUploadBudget::DiskFloor{1000, [] { return qint64(1) << 30; }});
    auto refusal = D2DUploadBudget::Refusal::Disk;
    EXPECT_FALSE(floored->reserve(1001, {}, &refusal).has_value());
    EXPECT_EQ(refusal, D2DUploadBudget::Refusal::Budget);
}

}  // namespace

#include "album/store/AlbumReadAhead.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include "album/store/AlbumService.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

constexpr int kWaitMs = 10000;

// Two albums of three photo rows each, in this test's database.
class AlbumReadAheadTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        BaseMgrService reopen;  // this test's database
        for (const char* title : {"Beach", "Snow"}) {
            auto album = std::make_shared<AlbumFolderDO>();
            album->setAlbumTitle(QString::fromLatin1(title));
            ASSERT_TRUE(AlbumService().createAlbumOfCategory(album));
            for (int day = 1; day <= 3; ++day) {
                addPhoto(*album, day);
            }
        }
    }
    void TearDown() override {
        static_cast<void>(AlbumReadAhead::take());  // a read left behind would serve the next test
        PlatformTest::TearDown();
    }

    static void addPhoto(const AlbumFolderDO& album, int day) {
        AlbumPhotoDO photo;
        photo.setAID(album.albumID());
        photo.setCid(album.cID());
        photo.setPTitle(QStringLiteral("%1 %2").arg(album.albumTitle()).arg(day));
        photo.setPCreateDate(
            QStringLiteral("2026-12-%1 10:00:00").arg(day, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(AlbumDBService::sharedAlbumDBService().insertPhoto(photo));
    }

    // Each album's title with its photos' keys, in the list's order.
    static QStringList summary(const AlbumDBService::AlbumList& albums) {
        QStringList lines;
        for (const std::shared_ptr<AlbumFolderDO>& album : albums) {
            QStringList keys;
            for (const std::shared_ptr<AlbumPhotoDO>& photo : *album->photos()) {
                keys.append(QString::number(photo->pID()));
            }
            lines.append(album->albumTitle() + QStringLiteral(": ") + keys.join(QLatin1Char(' ')));
        }
        return lines;
    }
    static QStringList readNow() {
        return summary(AlbumDBService::sharedAlbumDBService().getAllCategoryAlbumsWithPhotos(true));
    }
    static void waitForTheRead() {
        ASSERT_TRUE(QTest::qWaitFor([] { return !AlbumReadAhead::isReading(); }, kWaitMs));
    }
};

TEST_F(AlbumReadAheadTest, TheListReadAheadIsTheListReadNowAndIsHandedOverOnce) {
    AlbumReadAhead::start();
    const std::optional<AlbumDBService::AlbumList> albums = AlbumReadAhead::take();

    ASSERT_TRUE(albums.has_value());
    EXPECT_EQ(summary(*albums), readNow());
    EXPECT_EQ(albums->size(), 2);
    EXPECT_FALSE(AlbumReadAhead::take().has_value()) << "taken already";
}

TEST_F(AlbumReadAheadTest, NothingIsHandedOverWithoutARead) {
    EXPECT_FALSE(AlbumReadAhead::take().has_value());
    // No database file yet (a first start): nothing is read, and nothing is logged.
    ASSERT_TRUE(QFile::rename(BaseMgrService::databasePath(),
                              BaseMgrService::databasePath() + QStringLiteral(".away")));
    LogCapture log;
    AlbumReadAhead::start();
    EXPECT_FALSE(AlbumReadAhead::isReading());
    EXPECT_FALSE(AlbumReadAhead::take().has_value());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(AlbumReadAheadTest, AListTheStoreChangedSinceIsNotHandedOver) {
    AlbumReadAhead::start();
    waitForTheRead();
    addPhoto(*AlbumDBService::sharedAlbumDBService().getAllCategoryAlbumsWithPhotos(false).first(),
             4);

    EXPECT_FALSE(AlbumReadAhead::take().has_value());
    // The next read sees the change.
    AlbumReadAhead::start();
    const std::optional<AlbumDBService::AlbumList> albums = AlbumReadAhead::take();
    ASSERT_TRUE(albums.has_value());
    EXPECT_EQ(summary(*albums), readNow());
    EXPECT_EQ(albums->first()->photos()->size(), 4);
}

TEST_F(AlbumReadAheadTest, AListOfADatabaseReplacedSinceIsNotHandedOver) {
    AlbumReadAhead::start();
    waitForTheRead();
    // The shared connection comes to the file again and finds it damaged: a fresh seed replaces
    // it. The file read is kept as it was, so only the replacement can tell.
    SqliteWrapper::getInstense().close();
    ASSERT_TRUE(QFile::rename(BaseMgrService::databasePath(),
                              BaseMgrService::databasePath() + QStringLiteral(".read")));
    QFile file(BaseMgrService::databasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(QByteArray(4096, '\x5a')), 4096);
    file.close();
    LogCapture log;  // the damage is logged
    BaseMgrService reopen;
    static_cast<void>(BaseMgrService::takeDamagedDatabaseCopy());

    EXPECT_FALSE(AlbumReadAhead::take().has_value());
}

}  // namespace

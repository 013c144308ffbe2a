#include "jigsaw/screen/QmvImageMemoryManage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "jigsaw/screen/ScreenTestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/NotificationCenter.h"
#include "support/PlatformTest.h"

namespace {

class QmvImageMemoryManageTest : public testsupport::PlatformTest {
protected:
    QString path(const QString& name) const { return QDir(home()).filePath(name); }
    QmvImageMemoryManage cache;
};

TEST_F(QmvImageMemoryManageTest, ReadsAFileOnceUntilAMemoryWarning) {
    ASSERT_TRUE(jigsawtest::writePicture(path(QStringLiteral("a.png"))));
    EXPECT_EQ(cache.imageOfPath(path(QStringLiteral("a.png"))).size(), QSize(8, 8));
    EXPECT_EQ(cache.imageOfPath(path(QStringLiteral("a.png"))).size(), QSize(8, 8));
    EXPECT_EQ(cache.fileReads(), 1);

    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(platform::ApplicationDidReceiveMemoryWarningNotification));
    EXPECT_EQ(cache.cachedPictureCount(), 0);
    EXPECT_EQ(cache.cachedBytes(), 0);
    EXPECT_EQ(cache.imageOfPath(path(QStringLiteral("a.png"))).size(), QSize(8, 8));
    EXPECT_EQ(cache.fileReads(), 2);
}

TEST_F(QmvImageMemoryManageTest, AMissingFileIsTriedAgainOnceItExists) {
    const QString later = path(QStringLiteral("later.png"));
    EXPECT_TRUE(cache.imageOfPath(later).isNull());
    ASSERT_TRUE(jigsawtest::writePicture(later));
    EXPECT_FALSE(cache.imageOfPath(later).isNull());
}

TEST_F(QmvImageMemoryManageTest, StaysWithinItsBoundLettingTheLeastRecentlyUsedGo) {
    // Each picture is 10 x 10 x 4 bytes; the bound holds two of them.
    const qint64 picture = 10 * 10 * 4;
    cache.setByteLimit(2 * picture);
    for (const QString& name :
         {QStringLiteral("1.png"), QStringLiteral("2.png"), QStringLiteral("3.png")}) {
        ASSERT_TRUE(jigsawtest::writePicture(path(name), QSize(10, 10)));
    }
    (void)cache.imageOfPath(path(QStringLiteral("1.png")));
    (void)cache.imageOfPath(path(QStringLiteral("2.png")));
    (void)cache.imageOfPath(path(QStringLiteral("1.png")));  // 2 is now the oldest
    (void)cache.imageOfPath(path(QStringLiteral("3.png")));
    EXPECT_LE(cache.cachedBytes(), 2 * picture);
    EXPECT_EQ(cache.cachedPictureCount(), 2);
    EXPECT_EQ(cache.fileReads(), 3);

    (void)cache.imageOfPath(path(QStringLiteral("1.png")));
    (void)cache.imageOfPath(path(QStringLiteral("3.png")));
    EXPECT_EQ(cache.fileReads(), 3);  // both still held
    (void)cache.imageOfPath(path(QStringLiteral("2.png")));
    EXPECT_EQ(cache.fileReads(), 4);  // it was let go

    // A tighter bound lets pictures go at once.
    cache.setByteLimit(picture);
    EXPECT_EQ(cache.cachedPictureCount(), 1);
}

}  // namespace

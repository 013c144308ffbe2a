#include "jigsaw/screen/QmvImageMemoryManage.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

#include "jigsaw/screen/ScreenTestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/OutsidePicture.h"
#include "shell/storage/SandboxPaths.h"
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

// A pack's picture is decoded on the picture pool while the main thread's run loop turns; when a
// timer asks for the same picture meanwhile (a cell drawn again), the picture is held and counted
// once. The pool is kept busy until the timer has asked, so the second ask comes during the first
// read.
TEST_F(QmvImageMemoryManageTest, APackPictureAskedForAgainWhileItIsReadIsCountedOnce) {
    const QString packed =
        SandboxPaths::dataCacheFilePath(QStringLiteral("/downloads/JIGFREE/r/1.png"));
    ASSERT_TRUE(jigsawtest::writePicture(packed, QSize(10, 10)));
    ASSERT_TRUE(SandboxPaths::isDownloadedFile(packed));
    std::atomic<bool> asked = false;
    using platform::OutsidePicture;
    for (int i = 0; i < OutsidePicture::kMaxDecodesAtOnce; ++i) {
        OutsidePicture::decoders().start([&asked] {
            const QDeadlineTimer giveUp(60000);
            while (!asked && !giveUp.hasExpired()) {
                QThread::msleep(5);
            }
        });
    }
    QImage during;
    QTimer::singleShot(0, [&] {
        asked = true;
        during = cache.imageOfPath(packed);
    });
    const QImage first = cache.imageOfPath(packed);
    OutsidePicture::decoders().waitForDone();
    ASSERT_TRUE(asked) << "the timer did not fire while the picture was read";
    EXPECT_EQ(first.size(), QSize(10, 10));
    EXPECT_EQ(during.size(), QSize(10, 10));
    EXPECT_EQ(cache.cachedPictureCount(), 1);
    EXPECT_EQ(cache.cachedBytes(), first.sizeInBytes());
}

}  // namespace

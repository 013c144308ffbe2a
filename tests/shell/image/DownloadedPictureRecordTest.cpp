// What is kept of a check of a downloaded pack's pictures: a verdict added to its pack's record
// leaves the others there, a pack without a record gets one (owner-only), a file in no pack gets
// none; a picture checked off the main thread is kept too, so it is not checked again.
#include "shell/image/DownloadedPictureRecord.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <thread>

#include "platform/core/Sandbox.h"
#include "platform/services/OutsidePicture.h"
#include "shell/image/ImageFiles.h"
#include "shell/storage/SandboxPaths.h"
#include "support/PlatformTest.h"

namespace {

class DownloadedPictureRecordTest : public testsupport::PlatformTest {
protected:
    // Writes a PNG of `size` at <Caches>/downloads/<relative>; its path.
    static QString writePicture(const QString& relative, const QSize& size) {
        const QString path = platform::Sandbox::cachesPath() + QLatin1Char('/') +
                             SandboxPaths::kDownloadsFolder + QLatin1Char('/') + relative;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // The file's stamp now, with the picture's size.
    static DownloadedPictureRecord::Entry checked(const QString& path, const QSize& size) {
        std::optional<DownloadedPictureRecord::Entry> entry = DownloadedPictureRecord::stamp(path);
        EXPECT_TRUE(entry.has_value());
        DownloadedPictureRecord::Entry result = entry.value_or(DownloadedPictureRecord::Entry{});
        result.size = size;
        return result;
    }
    static unsigned modeOf(const QString& path) {
        struct stat status = {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777
                                                                         : 0;
    }
};

TEST_F(DownloadedPictureRecordTest, KeepingMakesTheRecordAndLeavesWhatItHeld) {
    const QString first = writePicture(QStringLiteral("STICKER/pack/a.png"), QSize(10, 20));
    const QString second = writePicture(QStringLiteral("STICKER/pack/deep/b.png"), QSize(30, 40));
    const QString record = DownloadedPictureRecord::recordPathOf(QFileInfo(first).path());
    ASSERT_FALSE(QFileInfo::exists(record));
    EXPECT_TRUE(DownloadedPictureRecord::keep(first, checked(first, QSize(10, 20))));
    EXPECT_EQ(modeOf(record), 0600U);
    EXPECT_EQ(DownloadedPictureRecord::recordedSize(first), QSize(10, 20));
    EXPECT_FALSE(DownloadedPictureRecord::recordedSize(second).has_value());
    EXPECT_TRUE(DownloadedPictureRecord::keep(second, checked(second, QSize(30, 40))));
    EXPECT_EQ(DownloadedPictureRecord::recordedSize(first), QSize(10, 20));
    EXPECT_EQ(DownloadedPictureRecord::recordedSize(second), QSize(30, 40));
}

TEST_F(DownloadedPictureRecordTest, AFileInNoPackGetsNoRecord) {
    const QString typeFolder = platform::Sandbox::cachesPath() + QLatin1Char('/') +
                               SandboxPaths::kDownloadsFolder + QStringLiteral("/STICKER");
    const QString outside = home() + QStringLiteral("/loose.png");
    QImage(4, 4, QImage::Format_RGB32).save(outside, "PNG");
    // An install's hidden folder, unpacked and not yet a pack.
    const QString unpacking =
        writePicture(QStringLiteral("STICKER/.pack.unpack-a1b2c3/a.png"), QSize(4, 4));
    for (const QString& path : {outside, unpacking}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(DownloadedPictureRecord::keep(path, checked(path, QSize(4, 4))));
    }
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/.loose.png.checked")));
    EXPECT_EQ(QDir(typeFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A reader off the main thread checks the picture itself, and keeps the verdict for the next one.
TEST_F(DownloadedPictureRecordTest, APictureCheckedOffTheMainThreadIsKept) {
    const QString picture = writePicture(QStringLiteral("STICKER/single.png"), QSize(12, 8));
    platform::OutsidePicture::decoders().waitForDone();  // no check of an earlier test under way
    const qint64 before = downloadedPictureChecksSoFar();
    std::optional<QSize> sizes[2];
    std::thread reader([&] {
        for (std::optional<QSize>& size : sizes) {
            size = downloadedPictureSize(picture);
        }
    });
    reader.join();
    EXPECT_EQ(sizes[0], QSize(12, 8));
    EXPECT_EQ(sizes[1], QSize(12, 8));
    EXPECT_EQ(downloadedPictureChecksSoFar() - before, 1);
    EXPECT_EQ(DownloadedPictureRecord::recordedSize(picture), QSize(12, 8));
}

}  // namespace

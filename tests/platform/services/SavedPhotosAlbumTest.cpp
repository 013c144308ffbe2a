/*
 * Tests saving images to the photo album folder, "Saved Photos" inside the library directory named
 * by an environment variable. Each save must write a new JPEG, the folder must carry no group or
 * other permissions, and a failed save must report an error and leave no file. The fixture points
 * the variable at a fresh temporary directory in SetUp and restores the previous value in
 * TearDown.
 */
#include "platform/services/SavedPhotosAlbum.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/PlatformTest.h"

using platform::SavedPhotosAlbum;

namespace {

class SavedPhotosAlbumTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The temporary directory must exist before its path is handed to the album.
        ASSERT_TRUE(m_library.isValid());
        m_previous = qgetenv("PELMORA_PHOTO_LIBRARY");
        qputenv("PELMORA_PHOTO_LIBRARY", m_library.path().toUtf8());
    }
    void TearDown() override {
        qputenv("PELMORA_PHOTO_LIBRARY", m_previous);
        PlatformTest::TearDown();
    }
    static QImage picture() {
        // A small, odd-sized image, so reading the saved file back proves its width and height
        // survived.
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }

    QTemporaryDir m_library;
    QByteArray m_previous;
};

TEST_F(SavedPhotosAlbumTest, EverySaveIsANewJpegInTheOwnerOnlyFolder) {
    EXPECT_EQ(SavedPhotosAlbum::folderPath(), m_library.filePath(QStringLiteral("Saved Photos")));
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        const SavedPhotosAlbum::SaveResult result = SavedPhotosAlbum::saveImage(picture());
        ASSERT_TRUE(result.saved) << result.error.toStdString();
        paths << result.path;
        QImageReader reader(result.path);
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), QSize(24, 16));
    }
    paths.removeDuplicates();
    // Three saves in quick succession must still get three distinct paths.
    EXPECT_EQ(paths.size(), 3) << "saves within one second never share a file";
    EXPECT_EQ(QDir(SavedPhotosAlbum::folderPath()).entryList(QDir::Files).size(), 3);
    // 0x0077 covers the group and other read, write and execute bits of Qt's permission flags, so
    // all of them must be clear.
    EXPECT_EQ(QFileInfo(SavedPhotosAlbum::folderPath()).permissions().toInt() & 0x0077, 0)
        << "the folder this application makes is its owner's";
}

TEST_F(SavedPhotosAlbumTest, FailuresSayWhyAndLeaveNoFile) {
    // A null image cannot be saved and must still explain why.
    const SavedPhotosAlbum::SaveResult empty = SavedPhotosAlbum::saveImage(QImage());
    EXPECT_FALSE(empty.saved);
    EXPECT_FALSE(empty.error.isEmpty());

    // A file where the folder should be: nothing can be saved.
    QFile blocker(SavedPhotosAlbum::folderPath());
    // A plain file at the folder's path stops the folder from being created.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const SavedPhotosAlbum::SaveResult blocked = SavedPhotosAlbum::saveImage(picture());
    EXPECT_FALSE(blocked.saved);
    EXPECT_TRUE(blocked.path.isEmpty());
    // The blocker is the only file in the library, so the failed save wrote nothing there.
    EXPECT_EQ(QDir(m_library.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 1);
}

}  // namespace

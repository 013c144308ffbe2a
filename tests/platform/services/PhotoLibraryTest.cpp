/*
 * Tests the photo library's folder listing, where its folder comes from, the size checks made
 * before any decode, and Qt decoding to a target size. Each test writes its files into a fresh
 * temporary folder from the fixture and calls the library's static functions on those paths. The
 * size check reads what a file's header declares, so one test edits a JPEG header to claim a size
 * its pixels do not have.
 */
#include "platform/services/PhotoLibrary.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace {

using platform::PhotoLibrary;

class PhotoLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    // Creates the parent folders first, so a name such as "Trip/inside.jpg" can be written.
    QString writePicture(const QString& name, QSize size, const char* format = "JPEG") {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        EXPECT_TRUE(image.save(path(name), format));
        return path(name);
    }
    QString writeBytes(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }

    QTemporaryDir folder;
};

// The listing sorts names regardless of case (A, b, c), skips non-pictures and other subfolders,
// and puts "Saved Photos" after the top-level pictures.
TEST_F(PhotoLibraryTest, ListsPicturesByNameThenTheSavedPhotos) {
    writePicture(QStringLiteral("b.JPG"), {8, 8});
    writePicture(QStringLiteral("A.png"), {8, 8}, "PNG");
    writePicture(QStringLiteral("c.jpeg"), {8, 8});
    writeBytes(QStringLiteral("notes.txt"), "not a picture");
    QDir().mkpath(path(QStringLiteral("Trip")));
    writePicture(QStringLiteral("Trip/inside.jpg"), {8, 8});
    writePicture(QStringLiteral("Saved Photos/0001.jpg"), {8, 8});

    EXPECT_EQ(
        PhotoLibrary::picturePaths(folder.path()),
        (QStringList{path("A.png"), path("b.JPG"), path("c.jpeg"), path("Saved Photos/0001.jpg")}));
    EXPECT_TRUE(PhotoLibrary::picturePaths(path(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(PhotoLibrary::picturePaths(QString()).isEmpty());
}

// The variable's value is expected back with "sub/.." removed; the variable is restored afterwards
// so other tests see the environment unchanged.
TEST_F(PhotoLibraryTest, TheFolderComesFromTheEnvironmentElseThePicturesFolder) {
    const QByteArray previous = qgetenv("PELMORA_PHOTO_LIBRARY");
    qputenv("PELMORA_PHOTO_LIBRARY", (folder.path() + "/sub/../lib").toUtf8());
    EXPECT_EQ(PhotoLibrary::libraryPath(), folder.path() + "/lib");
    qunsetenv("PELMORA_PHOTO_LIBRARY");
    EXPECT_FALSE(PhotoLibrary::libraryPath().isEmpty());
    if (!previous.isNull()) {
        qputenv("PELMORA_PHOTO_LIBRARY", previous);
    }
}

// A JPEG whose header claims another size than its pixels: what a hostile file may say.
QByteArray jpegClaiming(QSize claimed) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    QByteArray bytes = buffer.data();
    // SOF0 is followed by a two-byte length and a precision byte, then the big-endian height and
    // width at offsets 5 to 8.
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(sof, 0);
    bytes[sof + 5] = char(claimed.height() >> 8);
    bytes[sof + 6] = char(claimed.height() & 0xFF);
    bytes[sof + 7] = char(claimed.width() >> 8);
    bytes[sof + 8] = char(claimed.width() & 0xFF);
    return bytes;
}

TEST_F(PhotoLibraryTest, PicturesBeyondTheBoundsAreRefusedBeforeDecoding) {
    struct Case {
        const char* name;
        QString path;
        bool accepted;
    };
    QFile huge(path(QStringLiteral("huge.jpg")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(PhotoLibrary::kMaxFileBytes + 1));  // sparse: no disk is used
    huge.close();
    // The pixel bound lies between these two claims: 12000 × 9000 (108 million pixels) is refused,
    // while 10000 × 10000 (100 million) passes.
    const Case cases[] = {
        {"a plain photo", writePicture(QStringLiteral("ok.jpg"), {40, 30}), true},
        {"too many bytes", path(QStringLiteral("huge.jpg")), false},
        {"too many pixels", writeBytes(QStringLiteral("wide.jpg"), jpegClaiming({12000, 9000})),
         false},
        {"just under the pixel bound",
         writeBytes(QStringLiteral("big.jpg"), jpegClaiming({10000, 10000})), true},
        {"not a picture", writeBytes(QStringLiteral("fake.jpg"), "hello"), false},
        {"no file", path(QStringLiteral("gone.jpg")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        const std::optional<QSize> size = PhotoLibrary::checkedPictureSize(c.path, &why);
        EXPECT_EQ(size.has_value(), c.accepted) << why.toStdString();
        // A reason is filled in exactly when the picture is refused.
        EXPECT_EQ(why.isEmpty(), c.accepted);
    }
}

TEST_F(PhotoLibraryTest, QtDecodingScalesToCoverTheAskedSize) {
    const QString photo = writePicture(QStringLiteral("photo.jpg"), {400, 300});
    EXPECT_EQ(PhotoLibrary::decodeWithQt(photo, {}).size(), QSize(400, 300));
    const QImage small = PhotoLibrary::decodeWithQt(photo, {100, 100});
    // Scaling 400 × 300 so the short side reaches 100 gives a width of 133.3, which becomes 134
    // here, so both sides cover the 100 × 100 square.
    EXPECT_EQ(small.size(), QSize(134, 100)) << "the short side covers the square";
    EXPECT_EQ(PhotoLibrary::decodeWithQt(photo, {800, 800}).size(), QSize(400, 300))
        << "never enlarged";
}

}  // namespace

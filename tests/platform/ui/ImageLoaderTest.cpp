/*
 * Checks the platform image helpers. A file that has an @2x twin beside it loads as the twin with
 * device pixel ratio 2 and keeps its size in points. A missing or undecodable file gives a null
 * image and a log line. Bytes are decoded into an image. A stretchable image keeps its edge caps
 * and repeats the one column and row after them. Test files are written into the test's home
 * directory by the write helper.
 */
#include "platform/ui/ImageLoader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>

#include "support/LogCapture.h"
#include "support/PlatformTest.h"

using platform::StretchableImage;

namespace {

class ImageLoaderTest : public testsupport::PlatformTest {
protected:
    // Saves a solid image of the given size under name in home() and fails the test if saving does
    // not succeed.
    QString write(const QString& name, const QColor& color, QSize size) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = QDir(home()).filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

}  // namespace

TEST_F(ImageLoaderTest, PrefersTheDoubleDensityTwin) {
    const QString plain = write("a.png", Qt::red, QSize(10, 6));
    write("a@2x.png", Qt::blue, QSize(20, 12));
    // The 20 × 12 twin is loaded with ratio 2, so its point size is 20 / 2 by 12 / 2, matching the
    // 10 × 6 plain file.
    const QImage image = platform::loadImage(plain);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(image.devicePixelRatio(), 2);
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(10, 6));

    const QString single = write("b.png", Qt::red, QSize(10, 6));
    // With no twin beside it the file loads at ratio 1.
    EXPECT_EQ(platform::loadImage(single).devicePixelRatio(), 1);

    // Asked for by its own name, a double-density file is still measured in points.
    const QString twinOnly = write("c@2x.png", Qt::green, QSize(20, 12));
    // A file named with @2x is treated as double density even without a plain twin: 20 × 12 pixels
    // become 10 × 6 points.
    EXPECT_EQ(platform::loadImage(twinOnly).deviceIndependentSize(), QSizeF(10, 6));
}

TEST_F(ImageLoaderTest, MissingOrBrokenFilesGiveANullImageAndALogLine) {
    // Collects log output while the test runs, so each failure can be checked for naming its file.
    LogCapture log;
    EXPECT_TRUE(platform::loadImage(QDir(home()).filePath("none.png")).isNull());
    EXPECT_TRUE(log.contains("none.png"));

    const QString broken = QDir(home()).filePath("broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a picture");
    file.close();
    EXPECT_TRUE(platform::loadImage(broken).isNull());
    EXPECT_TRUE(log.contains("broken.png"));
    // An empty path also gives a null image.
    EXPECT_TRUE(platform::loadImage(QString()).isNull());
}

TEST_F(ImageLoaderTest, ImageWithDataDecodesBytesOrGivesNull) {
    QImage source(4, 3, QImage::Format_ARGB32);
    source.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    source.save(&buffer, "PNG");
    // PNG bytes written from a 4 × 3 image come back at the same size and at ratio 1.
    const QImage decoded = platform::imageWithData(bytes);
    EXPECT_EQ(decoded.size(), QSize(4, 3));
    EXPECT_EQ(decoded.devicePixelRatio(), 1);
    EXPECT_TRUE(platform::imageWithData(QByteArray("garbage")).isNull());
    // Both undecodable and empty bytes give a null image.
    EXPECT_TRUE(platform::imageWithData(QByteArray()).isNull());
}

TEST_F(ImageLoaderTest, StretchingKeepsTheCapsAndRepeatsTheMiddleColumnAndRow) {
    // Columns 0-3 red, 4 green, 5-9 blue; rows 0-1 opaque, 2 half transparent, 3-5 opaque.
    QImage source(10, 6, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            QColor c = x < 4 ? QColor(Qt::red) : x == 4 ? QColor(Qt::green) : QColor(Qt::blue);
            c.setAlpha(y == 2 ? 128 : 255);
            source.setPixelColor(x, y, c);
        }
    }
    QImage target(100, 40, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    {
        QPainter painter(&target);
        // Caps 4 and 2: columns 0 to 3 and rows 0 to 1 stay fixed, column 4 and row 2 are
        // stretched, and the rest forms the right and bottom caps.
        platform::drawStretchable(painter, QRectF(0, 0, 100, 40), StretchableImage(source, 4, 2));
    }
    EXPECT_EQ(target.pixelColor(3, 0), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(4, 0), QColor(Qt::green));
    // The right cap is 5 columns wide, so in 100 points the green runs from 4 to 94 and blue
    // starts at 95.
    EXPECT_EQ(target.pixelColor(94, 0), QColor(Qt::green));
    EXPECT_EQ(target.pixelColor(95, 0), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(target.pixel(50, 1)), 255);
    EXPECT_NEAR(qAlpha(target.pixel(50, 20)), 128, 2);  // the stretched row
    // The bottom cap covers 3 rows, 37 to 39, of the 40-point target.
    EXPECT_EQ(qAlpha(target.pixel(50, 37)), 255);       // the bottom cap, 3 rows high

    // A target narrower than both caps squeezes them in proportion, still red then blue.
    QImage small(6, 6, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter painter(&small);
        // Here the caps need 4 + 5 = 9 points but only 6 are available.
        platform::drawStretchable(painter, QRectF(0, 0, 6, 6), StretchableImage(source, 4, 0));
    }
    EXPECT_EQ(small.pixelColor(0, 0).red(), 255);
    EXPECT_EQ(small.pixelColor(5, 0).blue(), 255);
}

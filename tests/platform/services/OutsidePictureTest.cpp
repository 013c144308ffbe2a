// Pictures from other hosts are decoded into their pixels only: a PNG from the chunks its pixels
// need, refused when it carries more than a few KiB besides, and only when its header's size is
// one the caller takes.
#include "platform/services/OutsidePicture.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include "support/FakeMapServices.h"
#include "support/PngChunks.h"

namespace {

using platform::OutsidePicture;
namespace png = testsupport::png;

QByteArray picturePng(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(20, 120, 200));
    return testsupport::FakeTileServer::png(picture);
}

bool anySize(const QSize&) {
    return true;
}

TEST(OutsidePicture, APngKeepsItsPixelsAndNothingElse) {
    const QByteArray plain = picturePng(40, 30);
    const QByteArray note = png::tEXt("Software", "editor 2") + png::zTXt("Comment", "a short one");
    // Text near the bound (the chunk's length, type and CRC included), leaving room for the small
    // chunks the PNG writer puts in itself.
    const QByteArray nearlyAll =
        png::chunk("tEXt", "Comment" + QByteArray(1, '\0') +
                               QByteArray(OutsidePicture::kMaxAncillaryBytes - 256 - 12 - 8, 'x'));
    struct Case {
        const char* what;
        QByteArray bytes;
        bool decoded;
    };
    const Case cases[] = {
        {"a plain picture", plain, true},
        {"a line of text before and after the pixels", png::withChunks(plain, note, note), true},
        {"text near the bound", png::withChunks(plain, nearlyAll, {}), true},
        {"text beyond the bound",
         png::withChunks(plain, nearlyAll, png::tEXt("Comment", QByteArray(300, 'y'))), false},
        {"packed text unpacking to megabytes", png::withTextBomb(plain), false},
        {"a critical chunk no decoder knows", png::withChunks(plain, png::chunk("ABCD", "x"), {}),
         false},
        {"cut off before its end", plain.left(plain.size() - 20), false},
        {"bytes after its end", plain + QByteArray(4096, '\0'), true},
    };
    for (const Case& c : cases) {
        const QImage image = OutsidePicture::decode(c.bytes, &anySize);
        EXPECT_EQ(!image.isNull(), c.decoded) << c.what;
        if (!image.isNull()) {
            EXPECT_EQ(image.size(), QSize(40, 30)) << c.what;
            EXPECT_EQ(image.pixelColor(5, 5), QColor(20, 120, 200)) << c.what;
            EXPECT_TRUE(image.textKeys().isEmpty()) << c.what;
        }
        const std::optional<QByteArray> pixels = OutsidePicture::pngPixelChunks(c.bytes);
        EXPECT_EQ(pixels.has_value(), c.decoded) << c.what;
        if (pixels) {
            EXPECT_FALSE(pixels->contains("tEXt") || pixels->contains("zTXt")) << c.what;
        }
    }
}

// Another format's text (a JPEG's comment) is dropped from what is kept; the size rule reads the
// header.
TEST(OutsidePicture, OtherFormatsKeepTheirPixelsOnlyAndTheHeaderDecidesTheSize) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    picture.setText(QStringLiteral("Description"), QString(20000, u'w'));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPEG"));
    const QImage kept = OutsidePicture::decode(jpeg, &anySize);
    ASSERT_EQ(kept.size(), QSize(64, 48));
    EXPECT_TRUE(kept.textKeys().isEmpty());

    QList<QSize> asked;
    const QImage refused = OutsidePicture::decode(jpeg, [&asked](const QSize& size) {
        asked << size;
        return size.width() <= 32;
    });
    EXPECT_TRUE(refused.isNull());
    EXPECT_EQ(asked, QList<QSize>{QSize(64, 48)});
}

}  // namespace

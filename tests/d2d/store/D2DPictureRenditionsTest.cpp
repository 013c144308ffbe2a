#include "d2d/store/D2DPictureRenditions.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

#include "support/OutsidePictures.h"

namespace {

struct RenditionCase {
    const char* name;
    QSize picture;
    const char* format;  // nullptr: the file holds no picture
    QSize preview;       // empty: nothing is written
    QSize icon;
};

void PrintTo(const RenditionCase& c, std::ostream* os) {
    *os << c.name;
}

class D2DPictureRenditionsTest : public ::testing::TestWithParam<RenditionCase> {};

QSize sizeOf(const QString& path) {
    return QImageReader(path).size();
}

// Written as the manager does it: on a worker.
bool written(const QString& picture, const QString& preview, const QString& icon) {
    return std::async(
               std::launch::async,
               [&] { return D2DPictureRenditions::writePreviewAndIcon(picture, preview, icon); })
        .get();
}

TEST_P(D2DPictureRenditionsTest, FitsThePreviewBoxAndTheIconSquare) {
    const RenditionCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("P00000001.jpg"));
    if (c.format) {
        QImage image(c.picture, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(picture, c.format));
    } else {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xff\xd8\xff\xe0 not really a picture");
    }
    const QString preview = dir.filePath(QStringLiteral("P00000001_preview.jpg"));
    const QString icon = dir.filePath(QStringLiteral("P00000001_icon.jpg"));
    EXPECT_EQ(written(picture, preview, icon), !c.preview.isEmpty());
    if (c.preview.isEmpty()) {
        EXPECT_FALSE(QFile::exists(icon));
        EXPECT_FALSE(QFile::exists(picture)) << "a picture that is not read is not kept";
        return;
    }
    EXPECT_EQ(sizeOf(preview), c.preview);
    EXPECT_EQ(sizeOf(icon), c.icon);
}

// Expected sizes: the picture fitted into 640 x 960, then that into 100 x 100, aspect kept.
INSTANTIATE_TEST_SUITE_P(
    Pictures, D2DPictureRenditionsTest,
    ::testing::Values(
        RenditionCase{"LandscapeJpegShrinks", {2000, 1500}, "JPEG", {640, 480}, {100, 75}},
        RenditionCase{"PortraitJpegShrinks", {1500, 3000}, "JPEG", {480, 960}, {50, 100}},
        RenditionCase{"SmallPngGrows", {320, 240}, "PNG", {640, 480}, {100, 75}},
        RenditionCase{"BrokenJpegWritesNothing", {}, nullptr, {}, {}}),
    [](const ::testing::TestParamInfo<RenditionCase>& info) {
        return std::string(info.param.name);
    });

TEST(D2DPictureRenditionsMissingTest, AMissingPictureWritesNothing) {
    QTemporaryDir dir;
    EXPECT_FALSE(written(dir.filePath(QStringLiteral("gone.jpg")),
                         dir.filePath(QStringLiteral("p.jpg")),
                         dir.filePath(QStringLiteral("i.jpg"))));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// A peer's picture in every format the image readers of this machine know, a plugin installed
// later included, under the name a peer gives it: only a PNG or a JPEG gets a preview, a JPEG with
// more metadata than a tile may carry (a camera's) included, a PNG of packed text not. A refused
// picture is not kept.
TEST(D2DPictureRenditionsFormatsTest, OnlyAPngOrAJpegFromAPeerIsDecoded) {
    namespace pictures = testsupport::pictures;
    for (const pictures::Sample& sample : pictures::everyFormat(256)) {
        const std::string what =
            sample.format.toStdString() + (sample.carriesMetadata ? " carrying metadata" : "");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString picture = dir.filePath(QStringLiteral("P00000001.jpg"));
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sample.bytes);
        file.close();
        const bool allowed = sample.format == "jpeg" || sample.format == "jpg" ||
                             (sample.format == "png" && !sample.carriesMetadata);
        const QString icon = dir.filePath(QStringLiteral("P00000001_icon.jpg"));
        EXPECT_EQ(written(picture, dir.filePath(QStringLiteral("P00000001_preview.jpg")), icon),
                  allowed)
            << what;
        EXPECT_EQ(sizeOf(icon), allowed ? QSize(100, 100) : QSize()) << what;
        EXPECT_EQ(QFile::exists(picture), allowed) << what;
    }
}

}  // namespace

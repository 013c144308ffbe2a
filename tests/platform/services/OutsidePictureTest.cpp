// Pictures from other hosts are decoded only as PNG or JPEG, told by their first bytes, into their
// pixels only: a PNG from the chunks its pixels need, refused when it carries more than a few KiB
// besides; a JPEG refused with more metadata or more scans than a photo has; only when the
// header's size is one the caller takes, and never on the main thread.
#include "platform/services/OutsidePicture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>

#include "platform/core/Log.h"
#include "support/FakeMapServices.h"
#include "support/OutsidePictures.h"
#include "support/PngChunks.h"

namespace {

using platform::OutsidePicture;
namespace png = testsupport::png;
namespace pictures = testsupport::pictures;

QByteArray picturePng(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(20, 120, 200));
    return testsupport::FakeTileServer::png(picture);
}

bool anySize(const QSize&) {
    return true;
}

// Decoded as the readers do it: on a thread other than the main one.
QImage decoded(const QByteArray& bytes,
               const OutsidePicture::SizeRule& accepts = OutsidePicture::SizeRule(&anySize),
               OutsidePicture::Kind kind = OutsidePicture::Kind::Graphic) {
    return std::async(std::launch::async,
                      [&] { return OutsidePicture::decode(bytes, accepts, kind); })
        .get();
}

// What any image reader of this machine makes of the bytes, the format told by their content.
QSize readAnyhow(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return reader.read().size();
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
        {"a chunk before its header", plain.left(8) + note + plain.mid(8), false},
        {"cut off before its end", plain.left(plain.size() - 20), false},
        {"bytes after its end", plain + QByteArray(4096, '\0'), true},
    };
    for (const Case& c : cases) {
        const QImage image = decoded(c.bytes);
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

// The bound holds for what a picture carries besides its pixels counted whole, each PNG chunk
// with its length, type and CRC, each JPEG segment with its marker and length: 8 KiB pass, a byte
// more does not, in one piece or in two.
TEST(OutsidePicture, MetadataPassesUpToTheBoundCountedWhole) {
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(QColor(200, 60, 10));
    const QByteArray png = pictures::barePng(picture);
    const QByteArray jpeg = pictures::bareJpeg(picture);
    constexpr qsizetype kBound = OutsidePicture::kMaxAncillaryBytes;
    // Chunks and segments of `whole` bytes each, frames included.
    const auto text = [](qsizetype whole) {
        return png::chunk("tEXt", "Comment" + QByteArray(1, '\0') + QByteArray(whole - 20, 't'));
    };
    const auto comment = [](qsizetype whole) {
        return pictures::jpegSegment(0xFE, QByteArray(whole - 4, 'c'));
    };
    const auto application = [](qsizetype whole) {
        return pictures::jpegSegment(0xEB, QByteArray(whole - 4, 'a'));
    };
    ASSERT_EQ(text(100).size(), 100);
    ASSERT_EQ(comment(100).size(), 100);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool decoded;
    };
    const Case cases[] = {
        {"a PNG with no text", png, true},
        {"a PNG with a text chunk of 8192 bytes", png::withChunks(png, text(kBound), {}), true},
        {"a PNG with a text chunk of 8193 bytes", png::withChunks(png, text(kBound + 1), {}),
         false},
        {"a PNG with two text chunks of 8192 bytes together",
         png::withChunks(png, text(kBound / 2), text(kBound / 2)), true},
        {"a PNG with two text chunks of 8193 bytes together",
         png::withChunks(png, text(kBound / 2), text(kBound / 2 + 1)), false},
        {"a JPEG with no metadata", jpeg, true},
        {"a JPEG with a comment of 8192 bytes", pictures::withSegments(jpeg, comment(kBound)),
         true},
        {"a JPEG with a comment of 8193 bytes", pictures::withSegments(jpeg, comment(kBound + 1)),
         false},
        {"a JPEG with a comment and an APP11 segment of 8192 bytes together",
         pictures::withSegments(jpeg, comment(kBound / 2) + application(kBound / 2)), true},
        {"a JPEG with a comment and an APP11 segment of 8193 bytes together",
         pictures::withSegments(jpeg, comment(kBound / 2) + application(kBound / 2 + 1)), false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(readAnyhow(c.bytes), QSize(48, 32)) << c.what << ": a picture to any reader";
        EXPECT_EQ(!decoded(c.bytes).isNull(), c.decoded) << c.what;
    }
}

// A photo may carry a camera's metadata, what is read as it stands (a JPEG's segments, a PNG's
// plain chunks) of any size, but a PNG's packed chunks, which unpack a thousandfold, only up to
// the bound, and no more scans than any picture.
TEST(OutsidePicture, APhotoMayCarryMetadataReadAsItStandsOnly) {
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(QColor(200, 60, 10));
    const QByteArray png = pictures::barePng(picture);
    const QByteArray jpeg = pictures::bareJpeg(picture);
    constexpr qsizetype kBound = OutsidePicture::kMaxAncillaryBytes;
    // Chunks of `whole` bytes, frames included: the keyword, a NUL, (packed: a method byte) and
    // the text, unpacked or as it stands.
    const auto plain = [](const QByteArray& type, qsizetype whole) {
        return png::chunk(type, "Comment" + QByteArray(1, '\0') + QByteArray(whole - 20, 't'));
    };
    const auto packed = [](const QByteArray& type, qsizetype whole) {
        return png::chunk(type, "Comment" + QByteArray(2, '\0') + QByteArray(whole - 21, 'p'));
    };
    const QByteArray exif = pictures::jpegSegment(0xE1, QByteArray(60000, 'e'));
    struct Case {
        const char* what;
        QByteArray bytes;
        bool graphic;
        bool photo;
    };
    const Case cases[] = {
        {"a JPEG with 180 KB of EXIF", pictures::withSegments(jpeg, exif + exif + exif), false,
         true},
        {"a PNG with 64 KiB of plain text", png::withChunks(png, plain("tEXt", 64 * 1024), {}),
         false, true},
        {"a PNG with a packed text chunk of 8192 bytes",
         png::withChunks(png, packed("zTXt", kBound), {}), true, true},
        {"a PNG with a packed text chunk of 8193 bytes",
         png::withChunks(png, packed("zTXt", kBound + 1), {}), false, false},
        {"a PNG with packed international text of 8193 bytes",
         png::withChunks(png, {}, packed("iTXt", kBound + 1)), false, false},
        {"a PNG with a colour profile of 8193 bytes",
         png::withChunks(png, packed("iCCP", kBound + 1), {}), false, false},
        {"a JPEG with a few empty scans more than a photo has",
         pictures::jpegScanBomb(64, OutsidePicture::kMaxJpegScans), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!decoded(c.bytes).isNull(), c.graphic) << c.what << ", a graphic";
        EXPECT_EQ(!decoded(c.bytes, &anySize, OutsidePicture::Kind::Photo).isNull(), c.photo)
            << c.what << ", a photo";
    }
}

// A paletted PNG keeps its transparent colours.
TEST(OutsidePicture, APalettedPngKeepsItsTransparency) {
    QImage picture(16, 16, QImage::Format_Indexed8);
    picture.setColorTable({qRgba(0, 0, 0, 0), qRgba(250, 20, 20, 255)});
    picture.fill(0);
    for (int x = 0; x < 16; ++x) {
        picture.setPixel(x, 8, 1);
    }
    const QByteArray bytes = pictures::barePng(picture);
    ASSERT_TRUE(bytes.contains("PLTE") && bytes.contains("tRNS"));
    const QImage image = decoded(bytes);
    ASSERT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(image.pixel(3, 3)), 0);
    EXPECT_EQ(image.pixelColor(3, 8), QColor(250, 20, 20));
}

// A PNG's pixel data unpacks to what its header declares, a filter byte and the pixels of each
// row (of each of the seven passes when interlaced), and no further: the decoder would unpack
// whatever follows, a second for each megabyte a bomb of zeros packs into a tile, before it warns.
TEST(OutsidePicture, APngHoldsNoMorePixelDataThanItsHeaderDeclares) {
    constexpr int kSide = 37;  // rows of 1, 2 and 4 bits end inside a byte
    struct Layout {
        const char* what;
        QImage::Format format;
    };
    const Layout layouts[] = {
        {"1-bit paletted", QImage::Format_Mono},
        {"8-bit paletted", QImage::Format_Indexed8},
        {"8-bit grey", QImage::Format_Grayscale8},
        {"16-bit grey", QImage::Format_Grayscale16},
        {"8-bit colour", QImage::Format_RGB32},
        {"8-bit colour and alpha", QImage::Format_ARGB32},
        {"16-bit colour and alpha", QImage::Format_RGBA64},
    };
    for (const Layout& layout : layouts) {
        QImage picture(kSide, kSide, QImage::Format_RGB32);
        picture.fill(Qt::white);
        const QByteArray plain = pictures::barePng(picture.convertToFormat(layout.format));
        EXPECT_EQ(decoded(plain).size(), QSize(kSide, kSide)) << layout.what;
        EXPECT_TRUE(decoded(png::withMorePixelData(plain, 1)).isNull()) << layout.what;
        EXPECT_TRUE(decoded(png::withMorePixelData(plain, 64 << 20)).isNull())
            << layout.what << ", 64 MiB more";
    }
    // Interlaced, 3 × 3 grey: the seven passes hold 1 × 1, none, none, 1 × 1, 2 × 1, 1 × 2 and
    // 3 × 1 pixels, each row after a filter byte: 2 + 2 + 3 + 4 + 4 bytes.
    constexpr qsizetype kInterlacedBytes = 15;
    EXPECT_EQ(decoded(png::fromRows(3, 3, 8, 0, true, QByteArray(kInterlacedBytes, '\0'))).size(),
              QSize(3, 3));
    EXPECT_TRUE(
        decoded(png::fromRows(3, 3, 8, 0, true, QByteArray(kInterlacedBytes + 1, '\0'))).isNull());
    EXPECT_EQ(decoded(png::fromRows(3, 3, 8, 0, false, QByteArray(3 * 4, '\0'))).size(),
              QSize(3, 3));
}

// Every format the image readers of this machine know, a plugin installed later included: only
// PNG and JPEG are decoded, whatever the others carry (an icon holding a PNG of packed text, a
// GIF of comments), and those two only with no more than a few KiB of metadata.
TEST(OutsidePicture, OnlyPngAndJpegAreDecodedOfEveryFormatTheReadersKnow) {
    const QList<pictures::Sample> samples = pictures::everyFormat(256);
    for (const pictures::Sample& sample : samples) {
        const std::string what =
            sample.format.toStdString() + (sample.carriesMetadata ? " carrying metadata" : "");
        ASSERT_FALSE(sample.bytes.isEmpty()) << what << ": no sample of the format was made";
        ASSERT_EQ(readAnyhow(sample.bytes), QSize(256, 256)) << what << ": a picture to Qt";
        const bool allowed =
            sample.format == "png" || sample.format == "jpeg" || sample.format == "jpg";
        EXPECT_EQ(!decoded(sample.bytes).isNull(), allowed && !sample.carriesMetadata) << what;
    }
}

// A progressive JPEG has about ten scans, each a pass over all its pixels; one with thousands of
// empty ones is refused before any is decoded, as is one cut off or holding what no photo holds.
TEST(OutsidePicture, AJpegIsWalkedBeforeItIsDecoded) {
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(10, 90, 170));
    const QByteArray photo = pictures::bareJpeg(picture, true);
    const QByteArray bomb = pictures::jpegScanBomb(256, 2000);
    struct Case {
        const char* what;
        QByteArray bytes;
        QSize size;  // invalid: refused
    };
    const Case cases[] = {
        {"a progressive photo", photo, QSize(64, 64)},
        {"a baseline photo", pictures::bareJpeg(picture), QSize(64, 64)},
        {"2000 empty scans", bomb, QSize()},
        {"a few empty scans more than a photo has",
         pictures::jpegScanBomb(64, OutsidePicture::kMaxJpegScans), QSize()},
        {"cut off before its end", photo.left(photo.size() - 2), QSize()},
        {"bytes after its end", photo + QByteArray(100, 'z'), QSize(64, 64)},
        {"an arithmetic-coded frame",
         [&] {
             QByteArray arithmetic = photo;
             arithmetic[arithmetic.indexOf("\xff\xc2") + 1] = char(0xCA);
             return arithmetic;
         }(),
         QSize()},
    };
    for (const Case& c : cases) {
        const QImage image = decoded(c.bytes);
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.size) << c.what;
    }
    EXPECT_EQ(readAnyhow(bomb), QSize(256, 256)) << "the bomb is a picture to Qt";
}

// The number of scans of a JPEG: its start-of-scan segments, the entropy-coded data after each
// skipped up to the next marker that is neither a stuffed zero nor a restart.
int scansOf(const QByteArray& jpeg) {
    int scans = 0;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const uchar marker = uchar(jpeg[at + 1]);
        if (marker == 0xD9) {
            break;
        }
        at += 2 + ((qsizetype(uchar(jpeg[at + 2])) << 8) | uchar(jpeg[at + 3]));
        if (marker != 0xDA) {
            continue;
        }
        ++scans;
        while (at + 1 < jpeg.size() &&
               !(uchar(jpeg[at]) == 0xFF && uchar(jpeg[at + 1]) != 0 &&
                 (uchar(jpeg[at + 1]) < 0xD0 || uchar(jpeg[at + 1]) > 0xD7))) {
            ++at;
        }
    }
    return scans;
}

// A progressive JPEG of 64 x 64 with exactly `scans` scans: its own, then empty ones.
QByteArray jpegWithScans(int scans) {
    const QByteArray plain = pictures::jpegScanBomb(64, 0);
    return pictures::jpegScanBomb(64, scans - scansOf(plain));
}

// A JPEG has at most kMaxJpegScans scans, counted whole, and only frames of the baseline, extended
// and progressive processes with Huffman coding (a lossless or arithmetic-coded frame is refused
// by the walk itself, whatever a decoder of the machine would make of it).
TEST(OutsidePicture, TheWalkTakesUpToThirtyTwoScansAndHuffmanFramesOnly) {
    ASSERT_EQ(OutsidePicture::kMaxJpegScans, 32);
    ASSERT_LT(scansOf(pictures::jpegScanBomb(64, 0)), 32);
    ASSERT_EQ(scansOf(jpegWithScans(32)), 32);
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(10, 90, 170));
    const QByteArray progressive = pictures::bareJpeg(picture, true);
    const QByteArray baseline = pictures::bareJpeg(picture);
    const auto withFrame = [](QByteArray jpeg, char from, char to) {
        const qsizetype at = jpeg.indexOf(QByteArray("\xff") + from);
        EXPECT_GT(at, 0);
        jpeg[at + 1] = to;
        return jpeg;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"32 scans", jpegWithScans(32), true},
        {"33 scans", jpegWithScans(33), false},
        {"a baseline frame (SOF0)", baseline, true},
        {"an extended frame (SOF1)", withFrame(baseline, char(0xC0), char(0xC1)), true},
        {"a progressive frame (SOF2)", progressive, true},
        {"a lossless frame (SOF3)", withFrame(baseline, char(0xC0), char(0xC3)), false},
        {"a lossless frame (SOF3) in a progressive picture",
         withFrame(progressive, char(0xC2), char(0xC3)), false},
        {"a hierarchical frame (SOF5)", withFrame(baseline, char(0xC0), char(0xC5)), false},
        {"an arithmetic-coded frame (SOF9)", withFrame(baseline, char(0xC0), char(0xC9)), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutsidePicture::walk(c.bytes).has_value(), c.accepted) << c.what;
        EXPECT_EQ(OutsidePicture::declaredSize(c.bytes).has_value(), c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_EQ(decoded(c.bytes).size(), QSize(64, 64)) << c.what;
        } else {
            EXPECT_TRUE(decoded(c.bytes).isNull()) << c.what;
        }
    }
}

// Another format's text (a JPEG's comment) is dropped from what is kept; the size rule reads the
// header.
TEST(OutsidePicture, OtherFormatsKeepTheirPixelsOnlyAndTheHeaderDecidesTheSize) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    picture.setText(QStringLiteral("Description"), QString(2000, u'w'));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPEG"));
    const QImage kept = decoded(jpeg);
    ASSERT_EQ(kept.size(), QSize(64, 48));
    EXPECT_TRUE(kept.textKeys().isEmpty());

    QList<QSize> asked;
    const QImage refused = decoded(jpeg, [&asked](const QSize& size) {
        asked << size;
        return size.width() <= 32;
    });
    EXPECT_TRUE(refused.isNull());
    EXPECT_EQ(asked, QList<QSize>{QSize(64, 48)});
}

TEST(OutsidePicture, TheMainThreadNeverDecodes) {
    const QByteArray plain = picturePng(40, 30);
    EXPECT_TRUE(OutsidePicture::decode(plain, &anySize).isNull());
    EXPECT_EQ(decoded(plain).size(), QSize(40, 30));
}

TEST(OutsidePicture, AFileDecodeCutShortByQuittingSaysNothing) {
    // The pool is held until the application has been told to quit, so the main thread's wait
    // for the file's decode is the one quitting ends.
    QTemporaryDir sandbox;
    ASSERT_TRUE(sandbox.isValid());
    const QString path = sandbox.filePath(QStringLiteral("upload.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(picturePng(40, 30));
    file.close();
    const int workers = OutsidePicture::decoders().maxThreadCount();
    QSemaphore held;
    QSemaphore release;
    for (int i = 0; i < workers; ++i) {
        OutsidePicture::decoders().start([&] {
            held.release();
            release.acquire();
        });
    }
    QStringList logged;
    platform::LogSink previous =
        platform::setLogSink([&](const QString& line) { logged.append(line); });
    OutsidePicture::Fitted cut;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        held.acquire(workers);
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        cut = OutsidePicture::decodeFileToFit(path, &anySize, 1 << 20, QSize());
        ran = true;
    });
    QCoreApplication::exec();
    release.release(workers);
    OutsidePicture::decoders().waitForDone();
    platform::setLogSink(std::move(previous));
    ASSERT_TRUE(ran);
    EXPECT_TRUE(cut.cutShort);
    EXPECT_TRUE(cut.image.isNull());
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();

    // Not cut short, the same file decodes, and a refused one is said to be refused.
    const OutsidePicture::Fitted whole =
        std::async(std::launch::async, [&] {
            return OutsidePicture::decodeFileToFit(path, &anySize, 1 << 20, QSize());
        }).get();
    EXPECT_FALSE(whole.cutShort);
    EXPECT_EQ(whole.image.size(), QSize(40, 30));
}

}  // namespace

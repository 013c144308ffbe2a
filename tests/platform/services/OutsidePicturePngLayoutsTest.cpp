// Every layout the PNG format allows decodes through the counted pixel stream as the plain reader
// decodes it, however its pixel data is cut into chunks and blocks: bit depths of 1, 2, 4, 8 and
// 16 in every colour type that takes them, interlaced or not, sizes whose rows end inside a byte
// and whose interlace passes are empty; and a zlib stream the plain reader refuses is refused.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

#include <array>
#include <future>

#include "platform/services/OutsidePicture.h"
#include "support/PngChunks.h"

namespace {

using platform::OutsidePicture;
namespace png = testsupport::png;

bool anySize(const QSize&) {
    return true;
}

QImage decoded(const QByteArray& bytes) {
    return std::async(
               std::launch::async,
               [&] { return OutsidePicture::decode(bytes, OutsidePicture::SizeRule(&anySize)); })
        .get();
}

QImage plainlyRead(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

struct Layout {
    int depth;
    int colourType;
};

int channelsOf(int colourType) {
    return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
}

// The rows of each pass, counted pixel by pixel as the format lays them out: a filter byte (0)
// and the pass's pixels of that row, packed to whole bytes, random.
QByteArray pixelData(quint32 width, quint32 height, const Layout& layout, bool interlaced) {
    struct Pass {
        quint32 column, row, columnStep, rowStep;
    };
    const std::array<Pass, 7> adam7 = {{{0, 0, 8, 8},
                                        {4, 0, 8, 8},
                                        {0, 4, 4, 8},
                                        {2, 0, 4, 4},
                                        {0, 2, 2, 4},
                                        {1, 0, 2, 2},
                                        {0, 1, 1, 2}}};
    const std::array<Pass, 1> whole = {{{0, 0, 1, 1}}};
    QRandomGenerator random(width * 131 + height * 7 + quint32(layout.depth));
    QByteArray data;
    const auto passes = [&](const auto& list) {
        for (const Pass& pass : list) {
            quint32 columns = 0;
            for (quint32 x = pass.column; x < width; x += pass.columnStep) {
                ++columns;
            }
            for (quint32 y = pass.row; y < height && columns > 0; y += pass.rowStep) {
                const quint64 bits =
                    quint64(columns) * channelsOf(layout.colourType) * layout.depth;
                data += '\0';
                for (quint64 b = 0; b < (bits + 7) / 8; ++b) {
                    // Palette indices stay within the palette of 2^depth entries by packing.
                    data += char(random.bounded(256));
                }
            }
        }
    };
    if (interlaced) {
        passes(adam7);
    } else {
        passes(whole);
    }
    return data;
}

QByteArray packed(const QByteArray& data, int level = 9, int flushEvery = 0) {
    z_stream stream{};
    deflateInit(&stream, level);
    QByteArray out;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    const auto pack = [&](const char* in, qsizetype size, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        stream.avail_in = uInt(size);
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    };
    if (flushEvery > 0) {
        for (qsizetype at = 0; at < data.size(); at += flushEvery) {
            pack(data.constData() + at, std::min<qsizetype>(flushEvery, data.size() - at),
                 Z_FULL_FLUSH);
        }
        pack(nullptr, 0, Z_FINISH);
    } else {
        pack(data.constData(), data.size(), Z_FINISH);
    }
    deflateEnd(&stream);
    return out;
}

// A PNG with the header of `layout`, a palette of 2^depth entries when paletted, and `idat` (the
// IDAT chunks, whole) as its pixel data.
QByteArray pngWith(quint32 width, quint32 height, const Layout& layout, bool interlaced,
                   const QByteArray& idat) {
    const QByteArray header = bigEndian(width) + bigEndian(height) + char(layout.depth) +
                              char(layout.colourType) + '\0' + '\0' + char(interlaced ? 1 : 0);
    QByteArray palette;
    if (layout.colourType == 3) {
        QByteArray entries;
        for (int i = 0; i < (1 << layout.depth); ++i) {
            entries += char(i);
            entries += char(255 - i);
            entries += char(i * 7);
        }
        palette = png::chunk("PLTE", entries);
    }
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + png::chunk("IHDR", header) + palette + idat +
           png::chunk("IEND", {});
}

// `zlib` cut into IDAT chunks of `piece` bytes, with `empties` zero-length IDAT chunks after each.
QByteArray idatChunks(const QByteArray& zlib, qsizetype piece, int empties = 0) {
    QByteArray chunks;
    for (qsizetype at = 0; at < zlib.size(); at += piece) {
        chunks += png::chunk("IDAT", zlib.mid(at, piece));
        for (int i = 0; i < empties; ++i) {
            chunks += png::chunk("IDAT", {});
        }
    }
    return chunks;
}

const Layout kLayouts[] = {
    {1, 0}, {2, 0}, {4, 0}, {8, 0}, {16, 0}, {8, 2}, {16, 2}, {1, 3},
    {2, 3}, {4, 3}, {8, 3}, {8, 4}, {16, 4}, {8, 6}, {16, 6},
};

TEST(OutsidePicturePngLayouts, EveryLayoutDecodesAsThePlainReaderDecodesIt) {
    const QSize sizes[] = {{1, 1}, {2, 3}, {3, 3}, {5, 1}, {1, 9}, {7, 5}, {9, 17}, {33, 2}};
    for (const Layout& layout : kLayouts) {
        for (const QSize& size : sizes) {
            for (const bool interlaced : {false, true}) {
                const quint32 w = quint32(size.width());
                const quint32 h = quint32(size.height());
                const QByteArray data = pixelData(w, h, layout, interlaced);
                const QByteArray bytes =
                    pngWith(w, h, layout, interlaced, png::chunk("IDAT", packed(data)));
                const QImage plain = plainlyRead(bytes);
                const QImage ours = decoded(bytes);
                const QString what = QStringLiteral("%1-bit type %2 %3x%4%5")
                                         .arg(layout.depth)
                                         .arg(layout.colourType)
                                         .arg(w)
                                         .arg(h)
                                         .arg(interlaced ? " interlaced" : "");
                ASSERT_FALSE(plain.isNull()) << what.toStdString();
                ASSERT_FALSE(ours.isNull()) << what.toStdString();
                EXPECT_EQ(ours.convertToFormat(QImage::Format_RGBA64),
                          plain.convertToFormat(QImage::Format_RGBA64))
                    << what.toStdString();
            }
        }
    }
}

TEST(OutsidePicturePngLayouts, PixelDataDecodesHoweverItIsCutIntoChunksAndBlocks) {
    const Layout layout{16, 6};
    constexpr quint32 kWidth = 61;
    constexpr quint32 kHeight = 47;
    for (const bool interlaced : {false, true}) {
        const QByteArray data = pixelData(kWidth, kHeight, layout, interlaced);
        const QByteArray zlib = packed(data);
        struct Case {
            const char* what;
            QByteArray idat;
        };
        const Case cases[] = {
            {"one chunk", png::chunk("IDAT", zlib)},
            {"chunks of one byte", idatChunks(zlib, 1)},
            {"chunks of 7 bytes and empty ones between", idatChunks(zlib, 7, 2)},
            {"an empty chunk first", png::chunk("IDAT", {}) + png::chunk("IDAT", zlib)},
            {"stored blocks", idatChunks(packed(data, 0), 1000)},
            {"a full flush every 3 bytes", idatChunks(packed(data, 6, 3), 4096)},
            {"a full flush every 70000 bytes", png::chunk("IDAT", packed(data, 6, 70000))},
        };
        for (const Case& c : cases) {
            const QByteArray bytes = pngWith(kWidth, kHeight, layout, interlaced, c.idat);
            const QImage plain = plainlyRead(bytes);
            ASSERT_FALSE(plain.isNull()) << c.what;
            EXPECT_EQ(decoded(bytes), plain) << c.what << (interlaced ? ", interlaced" : "");
        }
    }
}

}  // namespace

// Pixel data the format does not allow: never decoded where the plain reader refuses it, and
// never decoded into anything else than what it makes of it.
TEST(OutsidePicturePngLayouts, AnOddZlibStreamIsNeverTakenFurtherThanThePlainReaderTakesIt) {
    const Layout layout{8, 2};
    constexpr quint32 kWidth = 13;
    constexpr quint32 kHeight = 11;
    const QByteArray data = pixelData(kWidth, kHeight, layout, false);
    const QByteArray zlib = packed(data);
    // Packed against a preset dictionary: the header's flag says so and names its checksum.
    QByteArray withDictionary;
    {
        z_stream stream{};
        deflateInit(&stream, 9);
        const QByteArray dictionary(64, 'd');
        deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.constData()),
                             uInt(dictionary.size()));
        QByteArray out(1 << 16, Qt::Uninitialized);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        stream.avail_in = uInt(data.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, Z_FINISH);
        withDictionary = out.left(out.size() - qsizetype(stream.avail_out));
        deflateEnd(&stream);
    }
    struct Case {
        const char* what;
        QByteArray idat;
    };
    const Case cases[] = {
        {"a preset dictionary", png::chunk("IDAT", withDictionary)},
        {"a second stream after the first", png::chunk("IDAT", zlib + packed(QByteArray(9, 'x')))},
        {"a second stream in a chunk of its own",
         png::chunk("IDAT", zlib) + png::chunk("IDAT", packed(QByteArray(9, 'x')))},
        {"bytes after the stream's end", png::chunk("IDAT", zlib + QByteArray(5, '\0'))},
        {"a stream that ends a row early", png::chunk("IDAT", packed(data.chopped(1 + 3 * 13)))},
        {"a stream that ends a byte early", png::chunk("IDAT", packed(data.chopped(1)))},
        {"a stream cut off", png::chunk("IDAT", zlib.chopped(6))},
        {"a wrong checksum", png::chunk("IDAT", zlib.chopped(1) + char(zlib.back() ^ 1))},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = pngWith(kWidth, kHeight, layout, false, c.idat);
        const QImage plain = plainlyRead(bytes);
        const QImage ours = decoded(bytes);
        // The plain reader refuses a preset dictionary, data cut short and a wrong checksum, and
        // takes the picture with what follows its stream left unread.
        EXPECT_EQ(ours.isNull(), plain.isNull()) << c.what;
        if (!ours.isNull()) {
            EXPECT_EQ(ours, plain) << c.what;
        }
    }
}

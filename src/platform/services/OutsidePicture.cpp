#include "platform/services/OutsidePicture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <future>
#include <limits>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/NestedWait.h"
#include "platform/core/Worker.h"
#include "platform/services/PngPixelStream.h"

namespace platform {
namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kPngSignatureBytes = 8;
// Length, type; the data; its CRC.
constexpr qsizetype kChunkFrameBytes = 12;
constexpr quint32 kIhdrBytes = 13;

constexpr std::array<const char*, 4> kCriticalChunks = {"IHDR", "PLTE", "IDAT", "IEND"};
// Small, fixed-size chunks that change how the pixels look.
constexpr std::array<const char*, 4> kPixelChunks = {"tRNS", "gAMA", "cHRM", "sRGB"};
// Chunks whose data unpacks.
constexpr std::array<const char*, 3> kPackedChunks = {"zTXt", "iTXt", "iCCP"};

// The passes of Adam7 interlacing: the first column and row, and the steps between.
struct Pass {
    quint64 column, row, columnStep, rowStep;
};
constexpr std::array<Pass, 7> kAdam7 = {{
    {0, 0, 8, 8},
    {4, 0, 8, 8},
    {0, 4, 4, 8},
    {2, 0, 4, 4},
    {0, 2, 2, 4},
    {1, 0, 2, 2},
    {0, 1, 1, 2},
}};

// JPEG markers (each after a 0xFF).
constexpr uchar kSoi = 0xD8;
constexpr uchar kEoi = 0xD9;
constexpr uchar kSos = 0xDA;
constexpr uchar kDqt = 0xDB;
constexpr uchar kDri = 0xDD;
constexpr uchar kDht = 0xC4;
constexpr uchar kCom = 0xFE;
// Baseline, extended and progressive frames with Huffman coding: what cameras and encoders write.
constexpr uchar kSofBaseline = 0xC0;
constexpr uchar kSofProgressive = 0xC2;

bool isOneOf(const QByteArray& type, const auto& names) {
    for (const char* name : names) {
        if (type == name) {
            return true;
        }
    }
    return false;
}

// The size `size` scaled down to fit `box`, its aspect kept (the side that does not fill the box
// rounded up); `size` itself when it fits or the box is empty.
QSize fitted(const QSize& size, const QSize& box) {
    if (box.isEmpty() || (size.width() <= box.width() && size.height() <= box.height())) {
        return size;
    }
    const qint64 width = size.width();
    const qint64 height = size.height();
    const auto ceilDiv = [](qint64 a, qint64 b) { return (a + b - 1) / b; };
    if (width * box.height() >= height * box.width()) {
        return {box.width(), int(std::max<qint64>(1, ceilDiv(height * box.width(), width)))};
    }
    return {int(std::max<qint64>(1, ceilDiv(width * box.height(), height))), box.height()};
}

// The image without the text a decoder put in it (keys and values of any length).
QImage pixelsOnly(const QImage& image) {
    if (image.textKeys().isEmpty()) {
        return image;
    }
    QImage bare(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                image.format());
    bare.setColorTable(image.colorTable());
    return bare.copy();
}

quint16 bigEndian16(const QByteArray& bytes, qsizetype at) {
    return qFromBigEndian<quint16>(bytes.constData() + at);
}

// The declared size of the PNG whose IHDR chunk's data starts at `at`.
std::optional<QSize> pngSize(const QByteArray& bytes, qsizetype at) {
    const quint32 width = qFromBigEndian<quint32>(bytes.constData() + at);
    const quint32 height = qFromBigEndian<quint32>(bytes.constData() + at + 4);
    constexpr auto kMost = quint32(std::numeric_limits<int>::max());
    if (width == 0 || height == 0 || width > kMost || height > kMost) {
        return std::nullopt;
    }
    return QSize(int(width), int(height));
}

// How many bytes the pixel data of a PNG with the header `ihdr` (its 13 bytes of data) unpacks
// to: each row (of each pass) a filter byte and its pixels. std::nullopt when the header names a
// bit depth and colour type the format does not pair.
std::optional<quint64> pngPixelDataBytes(const uchar* ihdr) {
    const quint64 width = qFromBigEndian<quint32>(ihdr);
    const quint64 height = qFromBigEndian<quint32>(ihdr + 4);
    const int depth = ihdr[8];
    const int colourType = ihdr[9];
    const bool interlaced = ihdr[12] == 1;
    int channels = 0;
    bool depthFits = depth == 8 || depth == 16;
    switch (colourType) {
        case 0:  // grey
            channels = 1;
            depthFits = depthFits || depth == 1 || depth == 2 || depth == 4;
            break;
        case 2:  // colour
            channels = 3;
            break;
        case 3:  // paletted
            channels = 1;
            depthFits = depth != 16 && (depthFits || depth == 1 || depth == 2 || depth == 4);
            break;
        case 4:  // grey and alpha
            channels = 2;
            break;
        case 6:  // colour and alpha
            channels = 4;
            break;
        default:
            return std::nullopt;
    }
    if (!depthFits || ihdr[12] > 1) {
        return std::nullopt;
    }
    // Width and height are below 2^31 and a pixel 64 bits at most: a row fits in 2^38 bytes, but
    // all of them may not fit in 64 bits.
    const auto rowsBytes = [&](quint64 columns, quint64 rows) -> quint64 {
        const quint64 row = 1 + (columns * quint64(channels * depth) + 7) / 8;
        quint64 all = 0;
        return __builtin_mul_overflow(row, rows, &all) ? std::numeric_limits<quint64>::max() : all;
    };
    if (!interlaced) {
        return rowsBytes(width, height);
    }
    quint64 total = 0;
    for (const Pass& pass : kAdam7) {
        if (width <= pass.column || height <= pass.row) {
            continue;  // a pass with no pixels has no rows, not even their filter bytes
        }
        const quint64 columns = (width - pass.column + pass.columnStep - 1) / pass.columnStep;
        const quint64 rows = (height - pass.row + pass.rowStep - 1) / pass.rowStep;
        if (__builtin_add_overflow(total, rowsBytes(columns, rows), &total)) {
            return std::numeric_limits<quint64>::max();
        }
    }
    return total;
}

// Whether the IDAT chunks of `png` (signature, then whole chunks, the header first) unpack to no
// more than `most` bytes. Unpacked here into a small buffer and counted, it costs one pass over
// the data and stops at the first byte too many.
bool pngPixelDataWithin(const QByteArray& png, quint64 most) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    std::array<Bytef, 16 * 1024> out;
    quint64 unpacked = 0;
    int status = Z_OK;
    for (qsizetype at = kPngSignatureBytes;
         at + kChunkFrameBytes <= png.size() && status == Z_OK;) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == "IDAT") {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(png.constData() + at + 8));
            stream.avail_in = uInt(length);
            while (status == Z_OK && (stream.avail_in > 0 || stream.avail_out == 0)) {
                stream.next_out = out.data();
                stream.avail_out = uInt(out.size());
                status = inflate(&stream, Z_NO_FLUSH);
                unpacked += out.size() - stream.avail_out;
                if (unpacked > most) {
                    status = Z_DATA_ERROR;
                } else if (status == Z_BUF_ERROR) {
                    status = Z_OK;  // this chunk used up; the next one goes on
                    break;
                }
            }
        }
        at += kChunkFrameBytes + qsizetype(length);
    }
    inflateEnd(&stream);
    // Too little data is the decoder's to refuse; too much or damaged is refused here.
    return status == Z_OK || status == Z_STREAM_END;
}

// Where the entropy-coded data that starts at `at` ends: the next marker that is neither a
// stuffed zero nor a restart marker; -1 when the data runs to the end of the bytes.
qsizetype entropyEnd(const QByteArray& bytes, qsizetype at) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    while (at < size) {
        const void* found = std::memchr(data + at, 0xFF, size_t(size - at));
        if (!found) {
            return -1;
        }
        const qsizetype mark = static_cast<const uchar*>(found) - data;
        if (mark + 1 >= size) {
            return -1;
        }
        const uchar next = data[mark + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            at = mark + 2;
        } else if (next == 0xFF) {
            at = mark + 1;  // a fill byte before a marker
        } else {
            return mark;
        }
    }
    return -1;
}

std::optional<OutsidePicture::Walked> walkJpeg(const QByteArray& bytes, OutsidePicture::Kind kind) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype at = 2;  // after SOI
    qint64 metadata = 0;
    int scans = 0;
    QSize declared;
    while (true) {
        if (at >= size || data[at] != 0xFF) {
            return std::nullopt;  // cut off, or bytes between segments
        }
        while (at < size && data[at] == 0xFF) {
            ++at;
        }
        if (at >= size) {
            return std::nullopt;
        }
        const uchar marker = data[at];
        ++at;
        if (marker == kEoi) {
            if (scans == 0) {
                return std::nullopt;
            }
            return OutsidePicture::Walked{OutsidePicture::Format::Jpeg, declared, bytes.left(at)};
        }
        if (size - at < 2) {
            return std::nullopt;
        }
        const quint16 length = bigEndian16(bytes, at);
        if (length < 2 || length > size - at) {
            return std::nullopt;
        }
        const qsizetype segment = at;  // its length field
        at += length;
        if ((marker >= 0xE0 && marker <= 0xEF) || marker == kCom) {
            // The segment whole, its marker included.
            metadata += 2 + length;
            if (kind == OutsidePicture::Kind::Graphic &&
                metadata > OutsidePicture::kMaxAncillaryBytes) {
                return std::nullopt;
            }
        } else if (marker >= kSofBaseline && marker <= kSofProgressive) {
            // Precision, height, width, components and 3 bytes for each.
            if (declared.isValid() || length < 8 || length != 8 + 3 * data[segment + 7]) {
                return std::nullopt;
            }
            const int height = bigEndian16(bytes, segment + 3);
            const int width = bigEndian16(bytes, segment + 5);
            if (width == 0 || height == 0) {
                return std::nullopt;  // a height given only after the first scan
            }
            declared = QSize(width, height);
        } else if (marker == kSos) {
            if (!declared.isValid() || ++scans > OutsidePicture::kMaxJpegScans) {
                return std::nullopt;
            }
            at = entropyEnd(bytes, at);
            if (at < 0) {
                return std::nullopt;
            }
        } else if (marker != kDht && marker != kDqt && marker != kDri) {
            return std::nullopt;  // no part of a picture of the frames above
        }
    }
}

}  // namespace

std::optional<QByteArray> OutsidePicture::pngPixelChunks(const QByteArray& bytes, Kind kind) {
    if (!bytes.startsWith(QByteArray::fromRawData(kPngSignature, kPngSignatureBytes))) {
        return std::nullopt;
    }
    QByteArray kept = bytes.left(kPngSignatureBytes);
    qint64 ancillary = 0;
    qsizetype at = kPngSignatureBytes;
    while (bytes.size() - at >= kChunkFrameBytes) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        const QByteArray type = bytes.mid(at + 4, 4);
        if (length > quint32(bytes.size() - at - kChunkFrameBytes)) {
            return std::nullopt;  // cut off inside the chunk
        }
        // The header first, once.
        if ((at == kPngSignatureBytes) != (type == "IHDR") ||
            (type == "IHDR" && length != kIhdrBytes)) {
            return std::nullopt;
        }
        const qsizetype whole = kChunkFrameBytes + qsizetype(length);
        const bool critical = isOneOf(type, kCriticalChunks);
        if (!critical) {
            // An upper-case first letter marks a chunk the picture cannot be read without.
            if (type.at(0) >= 'A' && type.at(0) <= 'Z') {
                return std::nullopt;
            }
            if (kind == Kind::Graphic || isOneOf(type, kPackedChunks)) {
                ancillary += whole;
            }
            if (ancillary > kMaxAncillaryBytes) {
                return std::nullopt;
            }
        }
        if (critical || isOneOf(type, kPixelChunks)) {
            kept.append(bytes.constData() + at, whole);
        }
        at += whole;
        if (type == "IEND") {
            return kept;  // what may follow is no part of the picture
        }
    }
    return std::nullopt;
}

namespace {

// A PNG's walk short of unpacking its pixel data: what the decoder is given, the size its header
// declares, and how many bytes its pixel data must unpack to.
struct PngWalk {
    QByteArray pixels;
    QSize declared;
    quint64 pixelData = 0;
};

std::optional<PngWalk> walkPngChunks(const QByteArray& bytes, OutsidePicture::Kind kind,
                                     const OutsidePicture::SizeRule& accepts) {
    std::optional<QByteArray> pixels = OutsidePicture::pngPixelChunks(bytes, kind);
    if (!pixels) {
        return std::nullopt;
    }
    // The IHDR chunk's data follows the signature and the chunk's length and type.
    const std::optional<QSize> declared = pngSize(*pixels, kPngSignatureBytes + 8);
    const std::optional<quint64> pixelData = pngPixelDataBytes(
        reinterpret_cast<const uchar*>(pixels->constData()) + kPngSignatureBytes + 8);
    if (!declared || !pixelData || (accepts && !accepts(*declared))) {
        return std::nullopt;
    }
    return PngWalk{std::move(*pixels), *declared, *pixelData};
}

bool isPng(const QByteArray& bytes) {
    return bytes.startsWith(QByteArray::fromRawData(kPngSignature, kPngSignatureBytes));
}

bool isJpeg(const QByteArray& bytes) {
    return bytes.size() >= 2 && uchar(bytes.at(0)) == 0xFF && uchar(bytes.at(1)) == kSoi;
}

}  // namespace

std::optional<OutsidePicture::Walked> OutsidePicture::walk(const QByteArray& bytes, Kind kind,
                                                           const SizeRule& accepts) {
    if (isPng(bytes)) {
        std::optional<PngWalk> png = walkPngChunks(bytes, kind, accepts);
        if (!png || !pngPixelDataWithin(png->pixels, png->pixelData)) {
            return std::nullopt;
        }
        return Walked{Format::Png, png->declared, std::move(png->pixels)};
    }
    if (isJpeg(bytes)) {
        std::optional<Walked> walked = walkJpeg(bytes, kind);
        if (walked && accepts && !accepts(walked->declared)) {
            return std::nullopt;
        }
        return walked;
    }
    return std::nullopt;
}

std::optional<QSize> OutsidePicture::declaredSize(const QByteArray& bytes, Kind kind) {
    if (bytes.startsWith(QByteArray::fromRawData(kPngSignature, kPngSignatureBytes))) {
        const std::optional<QByteArray> pixels = pngPixelChunks(bytes, kind);
        if (!pixels) {
            return std::nullopt;
        }
        const std::optional<QSize> declared = pngSize(*pixels, kPngSignatureBytes + 8);
        if (!declared || !pngPixelDataBytes(reinterpret_cast<const uchar*>(pixels->constData()) +
                                            kPngSignatureBytes + 8)) {
            return std::nullopt;
        }
        return declared;
    }
    if (bytes.size() >= 2 && uchar(bytes.at(0)) == 0xFF && uchar(bytes.at(1)) == kSoi) {
        const std::optional<Walked> walked = walkJpeg(bytes, kind);
        if (!walked) {
            return std::nullopt;
        }
        return walked->declared;
    }
    return std::nullopt;
}

QImage OutsidePicture::decode(const QByteArray& bytes, const SizeRule& accepts, Kind kind) {
    return decodeToFit(bytes, accepts, {}, kind).image;
}

OutsidePicture::Fitted OutsidePicture::decodeToFit(const QByteArray& bytes, const SizeRule& accepts,
                                                   const QSize& box, Kind kind) {
    if (isMainThread()) {
        log(
            QStringLiteral("Error: a picture from another host is never decoded on the main "
                           "thread"));
        return {};
    }
    // A PNG's pixel data is unpacked once, by the stream the decoder reads, and counted as it
    // unpacks; a JPEG is walked whole first.
    std::unique_ptr<QIODevice> device;
    PngPixelStream* pngStream = nullptr;
    QSize declared;
    const char* format = nullptr;
    if (isPng(bytes)) {
        const std::optional<PngWalk> png = walkPngChunks(bytes, kind, accepts);
        std::unique_ptr<PngPixelStream> stream =
            png ? PngPixelStream::open(png->pixels, png->pixelData) : nullptr;
        if (!stream) {
            return {};
        }
        pngStream = stream.get();
        device = std::move(stream);
        declared = png->declared;
        format = "png";
    } else {
        std::optional<Walked> walked = walk(bytes, kind, accepts);
        if (!walked) {
            return {};
        }
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(walked->pixels);
        buffer->open(QIODevice::ReadOnly);
        device = std::move(buffer);
        declared = walked->declared;
        format = "jpeg";
    }
    QImageReader reader(device.get(), format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // A photo is shown upright, as a camera's orientation tag says.
    reader.setAutoTransform(kind == Kind::Photo);
    if (reader.size() != declared) {
        return {};
    }
    const bool sideways = kind == Kind::Photo &&
                          reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize upright = sideways ? declared.transposed() : declared;
    const QSize wanted = fitted(upright, box);
    if (wanted != upright) {
        // The reader scales the picture as it is stored, before it turns it upright.
        reader.setScaledSize(sideways ? wanted.transposed() : wanted);
    }
    QImage image;
    // Counted here rather than by the pool, so a worker that decodes in place counts too.
    static QSemaphore decoding(kMaxDecodesAtOnce);
    const QSemaphoreReleaser slot(decoding);
    decoding.acquire();
    if (!reader.read(&image) || image.size() != wanted || (pngStream && pngStream->refused())) {
        return {};
    }
    return {pixelsOnly(image), upright};
}

QThreadPool& OutsidePicture::decoders() {
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(kMaxDecodesAtOnce);
        Worker::joinAtQuit(pool);
    }
    return *pool;
}

QImage OutsidePicture::decodeFile(const QString& path, const SizeRule& accepts, qint64 maxFileBytes,
                                  Kind kind) {
    return decodeFileToFit(path, accepts, maxFileBytes, {}, kind).image;
}

OutsidePicture::Fitted OutsidePicture::decodeFileToFit(QString path, const SizeRule& accepts,
                                                       qint64 maxFileBytes, const QSize& box,
                                                       Kind kind) {
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || info.size() > maxFileBytes || !file.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("Error: %1 is not a picture file within bounds").arg(path));
        return {};
    }
    // Read no more than the bound allows, whatever the file grew to since it was looked at.
    QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes) {
        return {};
    }
    Fitted decoded;
    if (!isMainThread()) {
        decoded = decodeToFit(bytes, accepts, box, kind);
    } else {
        struct Decoding {
            std::promise<Fitted> image;
            NestedWait done;
        };
        auto decoding = std::make_shared<Decoding>();
        std::future<Fitted> image = decoding->image.get_future();
        decoders().start([decoding, bytes = std::move(bytes), accepts, box, kind] {
            decoding->image.set_value(decodeToFit(bytes, accepts, box, kind));
            decoding->done.finish();
        });
        decoding->done.waitWithoutInput();
        if (image.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            Fitted quitting;  // the application is quitting: not the picture's fault
            quitting.cutShort = true;
            return quitting;
        }
        decoded = image.get();
    }
    if (decoded.image.isNull()) {
        log(QStringLiteral("Error: %1 is not a PNG or JPEG picture within bounds").arg(path));
    }
    return decoded;
}

void OutsidePicture::decodeOnWorker(QObject* context, Job job, Done done) {
    auto image = std::make_shared<QImage>();
    runOnWorker(
        context, [image, job = std::move(job)] { *image = job(); },
        [image, done = std::move(done)] { done(*image); });
}

void OutsidePicture::runOnWorker(QObject* asker, std::function<void()> job,
                                 std::function<void()> done) {
    decoders().start(
        [asker = QPointer<QObject>(asker), job = std::move(job), done = std::move(done)]() mutable {
            // Whether the asker is still there is an atomic count a QPointer reads, so it may be
            // asked here; an asker that goes while the job runs is met on the main thread below.
            if (asker.isNull()) {
                return;
            }
            job();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [asker, done = std::move(done)] {
                    if (asker) {
                        done();
                    }
                },
                Qt::QueuedConnection);
        });
}

}  // namespace platform

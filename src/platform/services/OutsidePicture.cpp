#include "platform/services/OutsidePicture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QtEndian>

#include <array>
#include <cstring>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/Worker.h"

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

bool isMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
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

std::optional<OutsidePicture::Walked> walkJpeg(const QByteArray& bytes) {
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
            if (metadata > OutsidePicture::kMaxAncillaryBytes) {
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

std::optional<QByteArray> OutsidePicture::pngPixelChunks(const QByteArray& bytes) {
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
            ancillary += whole;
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

std::optional<OutsidePicture::Walked> OutsidePicture::walk(const QByteArray& bytes) {
    if (bytes.startsWith(QByteArray::fromRawData(kPngSignature, kPngSignatureBytes))) {
        std::optional<QByteArray> pixels = pngPixelChunks(bytes);
        if (!pixels) {
            return std::nullopt;
        }
        // The IHDR chunk's data follows the signature and the chunk's length and type.
        const std::optional<QSize> declared = pngSize(*pixels, kPngSignatureBytes + 8);
        if (!declared) {
            return std::nullopt;
        }
        return Walked{Format::Png, *declared, std::move(*pixels)};
    }
    if (bytes.size() >= 2 && uchar(bytes.at(0)) == 0xFF && uchar(bytes.at(1)) == kSoi) {
        return walkJpeg(bytes);
    }
    return std::nullopt;
}

QImage OutsidePicture::decode(const QByteArray& bytes, const SizeRule& accepts) {
    if (isMainThread()) {
        log(
            QStringLiteral("Error: a picture from another host is never decoded on the main "
                           "thread"));
        return {};
    }
    std::optional<Walked> walked = walk(bytes);
    if (!walked || !accepts(walked->declared)) {
        return {};
    }
    QBuffer buffer(&walked->pixels);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, walked->format == Format::Png ? "png" : "jpeg");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize declared = walked->declared;
    QImage image;
    if (reader.size() != declared || !reader.read(&image) ||
        (image.size() != declared && image.size() != declared.transposed())) {
        return {};
    }
    return pixelsOnly(image);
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

void OutsidePicture::decodeOnWorker(QObject* context, Job job, Done done) {
    decoders().start(
        [context = QPointer<QObject>(context), job = std::move(job), done = std::move(done)] {
            const QImage image = job();
            // The context is looked at on the main thread only.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [context, done, image] {
                    if (context) {
                        done(image);
                    }
                },
                Qt::QueuedConnection);
        });
}

}  // namespace platform

/*
 * Generates PNG pictures and ZIP archives in memory. picturePng draws a captioned card and
 * detailedPng seeded noise, both encoded through png(). zipArchive writes the entries with minizip
 * into a temporary file and returns its bytes, and withDeclaredSize patches the size fields of an
 * existing archive. Both archive helpers work on whole byte arrays, and zipArchive returns an
 * empty one on failure.
 */
#include "ResourceFixtures.h"

#include <zip.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstring>

namespace rpkfixtures {

namespace {

constexpr unsigned long kUnixHost = 3UL << 8;
constexpr unsigned long kSymbolicLinkMode = 0120777;
constexpr unsigned long kFileMode = 0100644;
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;

quint32 readLe32(const QByteArray& data, qsizetype at) {
    quint32 value = 0;
    std::memcpy(&value, data.constData() + at, 4);
    return value;
}

void writeLe32(QByteArray& data, qsizetype at, quint32 value) {
    std::memcpy(data.data() + at, &value, 4);
}

}  // namespace

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray picturePng(const QString& caption, const QColor& colour, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(2, 2, width - 4, height - 4);
    QLinearGradient fill(card.topLeft(), card.bottomRight());
    fill.setColorAt(0, colour.lighter(135));
    fill.setColorAt(1, colour.darker(125));
    painter.setPen(QPen(colour.darker(170), 2));
    painter.setBrush(fill);
    painter.drawRoundedRect(card, width / 8.0, height / 8.0);
    // A flower-like motif, so pictures of one pack differ by colour and caption only.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 150));
    // The motif sits above centre, leaving the bottom for the caption, which starts at 0.72 of the
    // height.
    const QPointF centre(width / 2.0, height * 0.42);
    for (int petal = 0; petal < 6; ++petal) {
        painter.save();
        painter.translate(centre);
        painter.rotate(petal * 60.0);
        painter.drawEllipse(QRectF(-width * 0.06, -height * 0.26, width * 0.12, height * 0.2));
        painter.restore();
    }
    painter.setBrush(colour.lighter(160));
    painter.drawEllipse(centre, width * 0.08, height * 0.08);
    QFont font = painter.font();
    // The caption is an eighth of the picture's height and at least 8 pixels: 12 pixels for the
    // default 96.
    font.setPixelSize(std::max(8, height / 8));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(4, height * 0.72, width - 8, height * 0.24), Qt::AlignCenter, caption);
    painter.end();
    return png(image);
}

QByteArray detailedPng(int seed, int approximateBytes) {
    // Random RGB pixels barely compress: about 3 bytes a pixel.
    const int side = std::max(8, int(std::sqrt(approximateBytes / 3.0)));
    QImage image(side, side, QImage::Format_RGB32);
    // The generator is seeded, so one seed gives the same pixels on every call.
    QRandomGenerator random{quint32(seed)};
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            line[x] = 0xff000000U | (random.generate() & 0x00ffffffU);
        }
    }
    return png(image);
}

QByteArray zipArchive(const QList<ZipEntry>& entries, ZipMethod method) {
    // The temporary folder and the archive in it are removed when this returns, after the bytes
    // have been read.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return {};
    }
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("pack.zip")));
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        return {};
    }
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        // The Unix mode goes into the high 16 bits of the external attributes, with kUnixHost as
        // the creator, so unpackers read the entry as a regular file or a symbolic link.
        info.external_fa = (entry.symbolicLink ? kSymbolicLinkMode : kFileMode) << 16;
        const QByteArray name = entry.name.toUtf8();
        // Stored entries use method 0 and level 0; the negative window bits give raw deflate data,
        // as ZIP entries need.
        const int zipMethod = method == ZipMethod::Stored ? 0 : Z_DEFLATED;
        const int level = method == ZipMethod::Stored ? 0 : Z_DEFAULT_COMPRESSION;
        ok = ok &&
             zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                     zipMethod, level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                     Z_DEFAULT_STRATEGY, nullptr, 0, kUnixHost, 0, 0) == ZIP_OK;
        // Empty data skips the write, leaving an empty entry or link.
        ok = ok &&
             (entry.data.isEmpty() || zipWriteInFileInZip(zip, entry.data.constData(),
                                                          unsigned(entry.data.size())) == ZIP_OK);
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose runs even after a failed entry, so the file is closed; any failure gives an empty
    // result.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    QFile file(QString::fromLocal8Bit(path));
    if (!ok || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

QByteArray withDeclaredSize(const QByteArray& zip, quint32 declaredSize) {
    QByteArray patched = zip;
    // Scans every offset for the two header signatures and overwrites the unpacked-size field, 22
    // bytes into a local header and 24 bytes into a central one.
    for (qsizetype at = 0; at + 46 <= patched.size(); ++at) {
        const quint32 signature = readLe32(patched, at);
        if (signature == kLocalHeader && at + 30 <= patched.size()) {
            writeLe32(patched, at + 22, declaredSize);
        } else if (signature == kCentralHeader) {
            writeLe32(patched, at + 24, declaredSize);
        }
    }
    return patched;
}

}  // namespace rpkfixtures

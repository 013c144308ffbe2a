// Small JPEG fixtures for the image tests: a picture with coloured corner markers, EXIF tags set
// through exiv2, hand-made files whose headers claim any size, and readers for the tags and the
// quantisation table of written files.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

#include <exiv2/exiv2.hpp>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace jpegtest {

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// A stored picture twice as wide as high: red block at the top-left corner, green at the
// top-right, blue elsewhere. The blocks are a quarter of the width and half the height.
inline QImage markedPicture(int width) {
    const int height = width / 2;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 4, height / 2, Qt::red);
    painter.fillRect(width - width / 4, 0, width / 4, height / 2, Qt::green);
    return image;
}

inline QByteArray qtJpeg(const QImage& image, int quality = 95) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// JPEG bytes with the given EXIF tags ("Exif.Image.Make" -> "Maker"; numbers as text).
inline QByteArray withExif(const QByteArray& jpeg, const std::map<std::string, std::string>& tags,
                           int orientation = 0) {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                           static_cast<long>(jpeg.size()));
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    for (const auto& [key, value] : tags) {
        exif[key] = value;
    }
    if (orientation != 0) {
        exif["Exif.Image.Orientation"] = static_cast<uint16_t>(orientation);
    }
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf buf = io.read(static_cast<long>(io.size()));
    return QByteArray(reinterpret_cast<const char*>(buf.pData_), buf.size_);
}

// The EXIF tags of JPEG bytes as key -> text.
inline std::map<std::string, std::string> exifTags(const QByteArray& jpeg) {
    std::map<std::string, std::string> tags;
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                           static_cast<long>(jpeg.size()));
    image->readMetadata();
    for (const auto& datum : image->exifData()) {
        tags[datum.key()] = datum.toString();
    }
    return tags;
}

enum class Frame { Baseline, Progressive };

// A JPEG written byte by byte: a frame of `width` x `height` with `components` components (1 or
// 3, none subsampled), one quantisation table, one-code Huffman tables, and `scans` interleaved
// scans of all-zero data (DC scans in a progressive frame). A few hundred bytes whatever size it
// claims; decoders read it as a flat grey picture, warning that the data runs out.
inline QByteArray handMadeJpeg(int width, int height, Frame frame, int components = 1,
                               int scans = 1) {
    auto u16 = [](int value) {
        return QByteArray(1, char(value >> 8)) + QByteArray(1, char(value & 0xFF));
    };
    auto segment = [&](uchar marker, const QByteArray& body) {
        return QByteArray("\xFF", 1) + char(marker) + u16(int(body.size()) + 2) + body;
    };
    QByteArray frameBody = QByteArray(1, 8) + u16(height) + u16(width) + char(components);
    QByteArray scanBody(1, char(components));
    for (int c = 1; c <= components; ++c) {
        frameBody += QByteArray(1, char(c)) + char(0x11) + char(0);
        scanBody += QByteArray(1, char(c)) + char(0);
    }
    scanBody += frame == Frame::Baseline ? QByteArray("\x00\x3F\x00", 3) : QByteArray(3, 0);
    // One code of one bit: symbol 0 (a zero DC difference, or end of block).
    const QByteArray oneCode = QByteArray(1, 1) + QByteArray(15, 0) + QByteArray(1, 0);
    QByteArray jpeg("\xFF\xD8", 2);
    jpeg += segment(0xDB, QByteArray(1, 0) + QByteArray(64, 1));
    jpeg += segment(frame == Frame::Baseline ? 0xC0 : 0xC2, frameBody);
    jpeg += segment(0xC4, QByteArray(1, 0x00) + oneCode);
    jpeg += segment(0xC4, QByteArray(1, 0x10) + oneCode);
    for (int i = 0; i < scans; ++i) {
        jpeg += segment(0xDA, scanBody) + QByteArray(16, 0);
    }
    return jpeg + QByteArray("\xFF\xD9", 2);
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The DC entry of the first quantisation table: 1 at quality 100, 10 at quality 70 (libjpeg's
// scaling of the standard luminance table), -1 when there is none.
inline int firstQuantValue(const QByteArray& jpeg) {
    for (qsizetype i = 2; i + 5 < jpeg.size(); ++i) {
        if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == 0xDB) {
            return uchar(jpeg[i + 5]);
        }
    }
    return -1;
}

// Which corner of the picture shows `color` (sampled a tenth inside each corner).
inline std::optional<Corner> cornerOf(const QImage& image, QRgb color) {
    const int left = image.width() / 10;
    const int right = image.width() - 1 - left;
    const int top = image.height() / 10;
    const int bottom = image.height() - 1 - top;
    auto near = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return std::abs(qRed(p) - qRed(color)) < 60 && std::abs(qGreen(p) - qGreen(color)) < 60 &&
               std::abs(qBlue(p) - qBlue(color)) < 60;
    };
    if (near(left, top))
        return Corner::TopLeft;
    if (near(right, top))
        return Corner::TopRight;
    if (near(left, bottom))
        return Corner::BottomLeft;
    if (near(right, bottom))
        return Corner::BottomRight;
    return std::nullopt;
}

// Where the stored top-left (red) and top-right (green) markers must show for each EXIF
// orientation, and whether the sides swap: the EXIF definitions, written out by hand.
struct OrientationCase {
    int orientation;
    bool swapsSides;
    Corner red;
    Corner green;
};
inline constexpr OrientationCase kOrientationCases[] = {
    {1, false, Corner::TopLeft, Corner::TopRight},
    {2, false, Corner::TopRight, Corner::TopLeft},
    {3, false, Corner::BottomRight, Corner::BottomLeft},
    {4, false, Corner::BottomLeft, Corner::BottomRight},
    {5, true, Corner::TopLeft, Corner::BottomLeft},
    {6, true, Corner::TopRight, Corner::BottomRight},
    {7, true, Corner::BottomRight, Corner::TopRight},
    {8, true, Corner::BottomLeft, Corner::TopLeft},
};

}  // namespace jpegtest

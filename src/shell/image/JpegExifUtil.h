// Puts a photo's position into the EXIF metadata of a JPEG file (GPS latitude and longitude with
// their references), keeping every other EXIF tag. Built on exiv2, in a module of its own
// (shell/image/exif) loaded when a position is first read or written. One instance is made, used
// and dropped within one call, on the caller's thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

class JpegExifUtil {
public:
    // Nothing scanned.
    JpegExifUtil();
    ~JpegExifUtil();
    JpegExifUtil(JpegExifUtil&&) noexcept;
    JpegExifUtil& operator=(JpegExifUtil&&) noexcept;

    // The image encoded as JPEG at quality 1.0, scanned.
    [[nodiscard]] static JpegExifUtil initWithImage(const QImage& image);
    // JPEG bytes scanned; bytes that are not a JPEG leave nothing scanned (logged).
    [[nodiscard]] static JpegExifUtil initWithImageData(const QByteArray& data);
    // The file's bytes scanned; a missing file leaves nothing scanned (logged).
    [[nodiscard]] static JpegExifUtil initWithImagePath(const QString& path);

    // The scanned JPEG bytes as read (empty when nothing was scanned); setting them rescans.
    [[nodiscard]] QByteArray jpegData() const;
    void setJpegData(const QByteArray& data);
    [[nodiscard]] bool isScanned() const;

    // Sets GPSLatitude, GPSLatitudeRef ("N"/"S"), GPSLongitude, GPSLongitudeRef ("E"/"W"),
    // replacing tags of those numbers. Degrees and minutes are whole; seconds a reduced fraction
    // in millionths that never reaches 60 (it carries into the minutes). False, changing nothing,
    // when nothing was scanned, a value is not a finite latitude (|v| <= 90) or longitude
    // (|v| <= 180), or the tags cannot be written (logged).
    [[nodiscard]] bool setLocation(double latitude, double longitude);

    // The JPEG bytes with the rebuilt EXIF segment; empty when nothing was scanned or the rewrite
    // failed (logged).
    [[nodiscard]] QByteArray newImageData() const;
    // The image decoded from newImageData(); null when there is none.
    [[nodiscard]] QImage newImage() const;

    struct Location {
        double latitude = 9999999.0;
        double longitude = 9999999.0;
    };
    // The position in the scanned tags as decimal degrees (south and west negative); each value
    // 9999999.0 when its tag is missing or nothing was scanned.
    [[nodiscard]] Location imageLocation() const;

private:
    struct Scanned;
    std::unique_ptr<Scanned> m_scanned;
};

// Loading pictures from files and the package, and writing them as JPEG files.
//
// Every loader applies the file's EXIF orientation (all eight, mirrored ones included), so the
// images it returns are upright. JPEG files are decoded with libturbojpeg (JpegDecoder); other
// formats with Qt's readers. A missing or undecodable file gives a null image (nothing logged:
// callers poll for files that are still being written). A picture whose header claims more than
// JpegDecoder::kMaxStoredPixels, or a JPEG past JpegDecoder's other limits, is refused before any
// pixel is decoded, whatever the format (logged).
//
// A file in a downloaded pack's folder (SandboxPaths::isDownloadedFile) came from another host:
// every loader here reads it through loadDownloadedPicture alone.
//
// The writers replace the whole file at once (a temporary file renamed over the old one) and
// report failure with false and a log line; the folder must already exist. All functions are
// re-entrant and may run on workers.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// The image in the file at `path`, upright; null when missing or not an image.
[[nodiscard]] QImage loadImageFromDocWithFullPath(const QString& path);

// What a downloaded pack's picture (a background, a scene, a sticker, a frame) may be.
inline constexpr qint64 kMaxDownloadedPictureBytes = 16 * 1024 * 1024;
inline constexpr int kMaxDownloadedPictureSide = 4096;
[[nodiscard]] inline bool isWithinDownloadedBounds(const QSize& size) {
    return size.width() <= kMaxDownloadedPictureSide && size.height() <= kMaxDownloadedPictureSide;
}

// A picture that came with a downloaded pack: only a PNG or JPEG as its first bytes say, walked
// and decoded by platform::OutsidePicture on its pool (the main thread waits with its run loop
// turning), within the two bounds above; null (logged) otherwise.
[[nodiscard]] QImage loadDownloadedPicture(const QString& path);
// The check of a downloaded pack's picture, made once at install on the picture pool: the bytes
// decoded as loadDownloadedPicture decodes them (so the check and every reader agree), nothing
// kept of the pixels. Its size; the size its header declares, nothing decoded, when that is out of
// the side bound (isWithinDownloadedBounds, the caller's to ask, so it can say why); std::nullopt
// when refused. Decodes, so never on the main thread (std::nullopt there).
[[nodiscard]] std::optional<QSize> checkDownloadedPicture(const QByteArray& bytes);
// The same for the file at `path` (at most kMaxDownloadedPictureBytes).
[[nodiscard]] std::optional<QSize> checkDownloadedPictureFile(const QString& path);
// The size of a downloaded pack's picture as checkDownloadedPictureFile tells it: the verdict its
// pack's record keeps (DownloadedPictureRecord) while the file is as it was checked, otherwise the
// file checked again on the picture pool (a main-thread caller waits with its run loop turning,
// input held back; a wait cut short by quitting gives std::nullopt) and a picture within bounds
// kept in the record, so the next reader finds it there. Any thread.
[[nodiscard]] std::optional<QSize> downloadedPictureSize(const QString& path);
// How many files checkDownloadedPictureFile has checked in this process: what the kept verdicts
// spare shows in it. Any thread.
[[nodiscard]] qint64 downloadedPictureChecksSoFar();

// The image in the package at <package folder>/<relativePath>; null when missing.
[[nodiscard]] QImage loadImageFromResource(const QString& relativePath);

// A picture decoded for shrinking, with the upright size of the full picture.
struct ScaledImage {
    QImage image;    // upright; null when the file is missing or not an image
    QSize fullSize;  // the upright size of the picture at full resolution
};

// Loads a picture that is about to be shrunk into `maxSize` without decoding every pixel: a JPEG
// far larger than needed is decoded at the smallest DCT scale (1/8, 1/4, 1/2) whose upright size
// still covers the full picture fitted into `maxSize` (aspect kept, never enlarged; sides rounded
// up). The image is NOT resampled to the fit: the caller resamples it (for example with
// straightenAndScaleImageWithRect) and computes sizes from `fullSize`. Other formats, and an empty
// `maxSize`, load at full size.
[[nodiscard]] ScaledImage loadImageScaledToFit(const QString& path, const QSize& maxSize);

// JPEG bytes of the image at quality 0..1 (0.7 and 1.0 are the values the system passes). Alpha is
// dropped as the premultiplied colour (transparent parts come out black). Empty on failure.
[[nodiscard]] QByteArray encodeJpeg(const QImage& image, float quality);

// How a replacing write dates the new file.
enum class FileTimes {
    Now,
    // The modification time of the file replaced (none there: now). For a rewrite that leaves the
    // picture as it was (its tags only): a rendition's time says which picture state it shows,
    // and the start-up repair compares them. Set before the new file takes the name, so no crash
    // leaves the new file with a new time.
    KeepReplaced,
};

// Writes `data` to `path` atomically; false (logged) when it cannot.
[[nodiscard]] bool writeFileAtomically(const QByteArray& data, const QString& path,
                                       FileTimes times = FileTimes::Now);

// Writes the image as JPEG at quality 0.7, atomically.
[[nodiscard]] bool saveImageFileWithFullPath(const QImage& image, const QString& path);

// When either value equals AlbumPhotoDO::kNoLocationValue ("no position"): the same as
// saveImageFileWithFullPath. Otherwise JPEG at quality 1.0 with the GPS latitude and longitude tags
// (JpegExifUtil). When the tags cannot be set, the picture is still written (quality 1.0, without
// tags) and the failure logged, so no rendition is lost; the result then says whether that write
// succeeded.
[[nodiscard]] bool saveImageFileWithFullPathWithLocation(const QImage& image, const QString& path,
                                                         double latitude, double longitude);

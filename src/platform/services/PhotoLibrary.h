// PhotoLibrary: the phone's photo library on a desktop, a folder of pictures. The folder is
// $PELMORA_PHOTO_LIBRARY, else the user's Pictures folder; its pictures are the files with a
// picture extension directly in it, followed by those of its "Saved Photos" folder (where the
// application saves into the library).
//
// Listing reads directory entries only: no file is opened, so a folder of thousands of pictures
// lists at once. Files are outside input: before a picture is decoded its size on disk and its
// header's pixel count are checked against fixed bounds, and a picture beyond them is refused.
//
// Everything here is re-entrant and may run on workers.
#pragma once

#include <QImage>
#include <QLatin1String>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform {

class PhotoLibrary {
public:
    PhotoLibrary() = delete;

    static constexpr QLatin1String kLibraryVariable{"PELMORA_PHOTO_LIBRARY"};
    static constexpr QLatin1String kSavedPhotosFolder{"Saved Photos"};
    // Larger files, and pictures of more pixels, are refused before decoding.
    static constexpr qint64 kMaxFileBytes = qint64(64) * 1024 * 1024;
    static constexpr qint64 kMaxPixels = 100'000'000;

    // Decodes the picture at `path` upright, at least as large as `minSize` in both sides where
    // it can (aspect kept, never enlarged), at full size for an empty `minSize`; a null image
    // when it is not a picture. Called on workers.
    using Decoder = std::function<QImage(const QString& path, const QSize& minSize)>;

    // The library folder (it may not exist).
    [[nodiscard]] static QString libraryPath();

    // Full paths of the pictures in `folder` and its "Saved Photos" folder, each part sorted by
    // name (case-insensitive). Empty when the folder is missing.
    [[nodiscard]] static QStringList picturePaths(const QString& folder);

    // The picture's upright size when it may be decoded; no value (and the reason in `why`) for
    // a missing file, one beyond the bounds or one whose header is not a picture's.
    [[nodiscard]] static std::optional<QSize> checkedPictureSize(const QString& path,
                                                                 QString* why = nullptr);

    // The default decoder: Qt's image readers, scaled while decoding where the format allows.
    // It does not check bounds; callers check first (checkedPictureSize).
    [[nodiscard]] static QImage decodeWithQt(const QString& path, const QSize& minSize);
};

}  // namespace platform

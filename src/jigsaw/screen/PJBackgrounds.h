// The collage backgrounds of a mode (1 model, 2 free; anything else counts as 2): the package's
// own under "background/" first, then the downloaded packs of the mode's pack type ("JIGTEMP",
// "JIGFREE"), in index order. A downloaded pack whose two files are in neither Documents nor
// Caches is dropped from the installed-resource index while listing.
//
// Listing reads the installed-resource index, so it runs on the main thread only. Decoding a
// chosen picture (loadBkImage) is safe on any thread, so a screen can list on the main thread and
// decode the one picture it needs on a worker.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "jigsaw/screen/PJBkImageDO.h"

namespace pjbackgrounds {

inline constexpr int kModelMode = 1;
inline constexpr int kFreeMode = 2;
inline constexpr char kModelPackType[] = "JIGTEMP";
inline constexpr char kFreePackType[] = "JIGFREE";

// The next value of a pseudo-random generator (non-negative); the C library's rand() by default.
using RandomSource = std::function<int()>;

// The resource-pack type of a mode's downloads.
[[nodiscard]] QString packTypeOfMode(int mode);

// A picture name: exactly one "." and one of png PNG jpg JPG bmp BMP after it.
[[nodiscard]] bool isImage(const QString& name);

// Every background of the mode, built-in ones first. Main thread only.
[[nodiscard]] QList<PJBkImageDO> getAllBkImagesOfType(int mode);

// The picture path of a background of the mode picked at random; none when the mode has none.
// Main thread only.
[[nodiscard]] std::optional<QString> randomBgImagePathWithType(int mode,
                                                               const RandomSource& random = {});

// The picture in a background file, bounded before it is decoded; a downloaded pack's picture
// came from another host and is read through loadDownloadedPicture (shell/image/ImageFiles). A
// null image when it is missing or not a picture. Any thread.
[[nodiscard]] QImage loadBkImage(const QString& path);

// randomBgImagePathWithType then loadBkImage, all on the calling (main) thread.
[[nodiscard]] QImage randomBgImageWithType(int mode);

}  // namespace pjbackgrounds

// What the album browser's layouts, cells and screens share: theme art lookups,
// the star badge of a rating text, the shown form of a date text, the pictures of the cells and
// the photo shapes of the grid's frames, and loading a photo's working picture for the editor and
// opening the editor on it. Main thread only.
#pragma once

#include <memory>

#include <QImage>
#include <QSizeF>
#include <QString>

class COImage;
class QObject;

namespace platform {
class ViewController;
}

namespace albumbrowser {

// Dates longer than this show only their date and time (the zone offset is dropped).
inline constexpr int kShownDateLength = 20;

[[nodiscard]] QImage styledImage(const QString& name);
[[nodiscard]] QImage styledJpegImage(const QString& name);

// "AlbumBrowser/al_xx1" to "AlbumBrowser/al_xx3" for the ratings "1" to "3"; "AlbumBrowser/al_xx0"
// for anything else, none and the empty text included.
[[nodiscard]] QString starBadgeName(const QString& pStar);
// The date text cut to its first 20 characters when it is longer.
[[nodiscard]] QString shownDate(const QString& dateText);

// The photo's picture for a cell of `pixels`, which shows it aspect-filled: the first of its
// renditions (icon, preview, working) at least that large in both sides, so a cell is never
// drawn from an enlarged picture; one far larger is brought down to just cover the cell. The
// renditions in memory are used; the others are read from their files for the cell alone (the
// photo keeps only what it held). A photo smaller than the cell gives its working rendition; a
// photo none of whose renditions can be read gives its icon (null without one).
[[nodiscard]] QImage cellPicture(const COImage& photo, const QSize& pixels);

// The picture aspect-filled into `size` and cut to the shape of the mask's alpha (the whole
// rectangle without a mask). Null for a null picture.
[[nodiscard]] QImage maskedPicture(const QImage& picture, const QImage& mask, const QSizeF& size);
// The picture with its corners rounded by `radius` pixels.
[[nodiscard]] QImage roundedPicture(const QImage& picture, qreal radius);

// Loads the photo's working picture under the loading overlay, for the editor. False when
// `owner` was closed meanwhile, or when the picture could not be read: that is logged and the
// user is warned, since an editor on an empty picture could only save an empty photo.
[[nodiscard]] bool loadWorkingPicture(const std::shared_ptr<COImage>& photo, const QObject* owner);

// Makes the editor by its class name, hands it the photo and pushes it onto the opener's
// navigation controller. Nothing shows when no editor is registered under that name (logged
// "Not available yet: FactoryViewController") or the opener has no navigation controller
// (logged).
void pushEditor(platform::ViewController* opener, const std::shared_ptr<COImage>& photo);

}  // namespace albumbrowser

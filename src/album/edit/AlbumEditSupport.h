// What the album editing screens share: theme art lookups, the buttons and top bars they build,
// the lock state that hides album contents, the rounded thumbnails of the album picker and the
// plain warning alert. Main thread only.
#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

namespace platform {
class Button;
class ImageView;
class Label;
class View;
}  // namespace platform

namespace albumedit {

// The album colour every new album starts with.
inline constexpr char kDefaultColorType[] = "al_sl_ys1_bg";

// The top bar of the album screens: the album colour's strip, a centred title, and the places
// of a left and a right button.
inline constexpr QRectF kTopBarFrame(0, 0, 320, 44);
inline constexpr QRectF kTopBarTitleFrame(72, 0, 176, 44);
inline constexpr QRectF kTopBarLeftButtonFrame(4, 5, 64, 35);
inline constexpr QRectF kTopBarRightButtonFrame(252, 5, 64, 35);

[[nodiscard]] QImage styledImage(const QString& name);
// A "jpg" theme picture (the album screens' backgrounds).
[[nodiscard]] QImage styledJpegImage(const QString& name);
// The album colour's strip; a blank name, or a colour the theme does not know, gives the default
// colour's.
[[nodiscard]] QImage folderTitleImage(const QString& colorName);
// The album colour's art named by `pattern` ("AlbumBrowser/%1_s"); the default colour's when the
// theme has none for that colour.
[[nodiscard]] QImage colorArt(const QString& pattern, const QString& colorName);
// The colour name, or the default colour for a blank one.
[[nodiscard]] QString colorOrDefault(const QString& colorName);

// A custom button showing the art (its "…1" twin, when the theme has it, while pressed).
[[nodiscard]] platform::Button* makeArtButton(const QRectF& frame, const QString& art);
// A button with the art as its stretched background and a title on it.
[[nodiscard]] platform::Button* makeTitledButton(const QRectF& frame, const QString& art,
                                                 const QString& title, qreal fontSize);
// The white, shadowed title of a top bar.
[[nodiscard]] platform::Label* makeTopBarTitle(const QRectF& frame, const QString& text);
// A background picture filling `frame`.
[[nodiscard]] platform::ImageView* makeBackground(const QRectF& frame, const QImage& image);

// The application lock is on and the password was not entered since the application last went
// inactive: album contents must not be shown.
[[nodiscard]] bool albumContentsLocked();

// The picture drawn aspect-filled into a square of `side` points with corners of `radius`
// points, at the window's pixel scale.
[[nodiscard]] QImage roundedSquareImage(const QImage& picture, qreal side, qreal radius);

// The library picker's decoder: JPEG files through the fast scaled decoder, anything else through
// Qt's readers; upright, at least `minSize` where it can be (full size for an empty one).
[[nodiscard]] QImage decodeLibraryPicture(const QString& path, const QSize& minSize);

// The alert titled "Warn" with the message of that localisation key and one button.
void showWarning(const QString& messageKey, const QString& buttonKey = QStringLiteral("OK"));

}  // namespace albumedit

// SceneLayout: the scene tool's geometry and its composite, as pure functions. Pages show a scene
// picture scaled so its longer side is 320 points, with the window placeholder over its window;
// opening a scene zooms the picture so the window fills the page's width (a wide window) or
// height; Apply draws the photo behind the scene picture at the picture's own pixel size.
#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace SceneLayout {

inline constexpr qreal kLongerSide = 320;
inline constexpr QSizeF kDownloadPageSize{280, 280};
// The photo as a scene opens: fitted into 280 x 340 about (160, 200).
inline constexpr qreal kPhotoMaxWidth = 280;
inline constexpr qreal kPhotoMaxHeight = 340;
inline constexpr QPointF kPhotoCenter{160, 200};

// A scene page's size: the picture's pixel size scaled so its longer side is 320 points; empty
// for an empty size.
[[nodiscard]] QSizeF pageSize(const QSize& pixelSize);

// The placeholder's frame over the window, for a picture view of that frame showing a picture of
// `pixelSize` whose window is `window` (picture pixels).
[[nodiscard]] QRectF windowFrame(const QRectF& pictureFrame, const QSize& pixelSize,
                                 const QRectF& window);

struct ZoomedFrames {
    QRectF scene;        // the scene picture view's frame in the page
    QRectF placeholder;  // the window placeholder's frame in the page
};
// The frames as a scene opens in a page of `pageSize`: the window fills the page's width when it
// is wider than high, else its height, its top left corner at the page's; the picture is pushed
// back where it would leave part of the page uncovered.
[[nodiscard]] ZoomedFrames zoomedFrames(const QSizeF& pageSize, const QRectF& window,
                                        const QRectF& sceneFrame, const QRectF& placeholderFrame);

// The photo's fitted frame as a scene opens.
[[nodiscard]] QRectF photoFrame(const QSizeF& photoPixelSize);

// The scene's final picture: opaque white, the photo drawn into `photoRect` (scene pixels), the
// scene picture over all of it; `scene.size()` pixels. A null image when the scene is null.
[[nodiscard]] QImage composite(const QImage& scene, const QImage& photo, const QRectF& photoRect);

}  // namespace SceneLayout

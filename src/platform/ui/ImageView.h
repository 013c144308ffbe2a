// ImageView: the phone framework's view that shows one picture.
//
// The picture is placed by the content mode (scale to fill by default). A picture larger than the
// view, as in aspect fill, overflows the bounds unless the view clips to bounds. Like the phone,
// an image view takes no touches until user interaction is turned on, and `ImageView(image)`
// sizes the view to the picture's size in points.
//
// Not reproduced: animation images, content stretch.
#pragma once

#include <QImage>

#include "platform/ui/View.h"

namespace platform {

// The phone's content modes, in its order (so a stored number maps to the same mode).
enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

class ImageView : public View {
    Q_OBJECT
public:
    explicit ImageView(const QRectF& frame = {}, QObject* parent = nullptr);
    explicit ImageView(const QImage& image, QObject* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QImage highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(const QImage& image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);

    // The picture shown now (the highlighted one while highlighted, when set).
    QImage currentImage() const;
    // Where a picture of `imageSize` points lands in `bounds` for `mode`.
    static QRectF imageRectForContentMode(const QSizeF& imageSize, const QRectF& bounds,
                                          ContentMode mode);
    QRectF imageRect() const;

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;
    QRectF boundingRect() const override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void changed();

    QImage m_image;
    QImage m_highlightedImage;
    bool m_highlighted = false;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
};

}  // namespace platform

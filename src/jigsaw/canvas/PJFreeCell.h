// PJFreeCell: one photo of a free collage, a white-framed print with a soft shadow.
//
// The cell sits at its template box, the photo fitted into the box (keeping its proportions) and
// centred in it, turned by the template's angle about its centre. It is its own transform view,
// so the user drags, pinches and turns the whole framed print; touching it brings it to the
// front. A photo with a zero side is ignored (the cell then has no photo). The cell waits for
// both a property and a photo before it takes its place.
#pragma once

#include <QImage>
#include <QPointer>

#include <optional>

#include "jigsaw/canvas/MTView.h"
#include "jigsaw/templates/PJFreeTemplate.h"

namespace platform {
class ImageView;
}
class PJShapeView;

class PJFreeCell : public MTView {
    Q_OBJECT
public:
    static constexpr qreal kFrameWidth = 3;
    static constexpr QPointF kShadowOffset{1, 1};
    static constexpr qreal kShadowRadius = 2;

    // The frame is ignored: the cell is placed by its property.
    explicit PJFreeCell(const QRectF& frame = {}, QObject* parent = nullptr);

    // Copies the property, resets the gesture and places the cell (null is ignored).
    void setProperty(const PJFreeCellProperty* property);
    const std::optional<PJFreeCellProperty>& property() const { return m_property; }
    QImage image() const;
    void setImage(const QImage& image);
    // The fitted frame before the turn, canvas points.
    QRectF originalFrame() const { return m_originalFrame; }
    platform::ImageView* imageView() const { return m_imageView; }
    PJShapeView* frameLayer() const { return m_frameLayer; }

    void resizeFrame();

    void touchesBegan(const platform::TouchList& touches) override;
    void drawRect(QPainter& painter, const QRectF& rect) override;
    QRectF boundingRect() const override;

private:
    void loadUIAndData();

    platform::ImageView* m_imageView = nullptr;
    PJShapeView* m_frameLayer = nullptr;
    std::optional<PJFreeCellProperty> m_property;
    QRectF m_originalFrame;
};

/*
 * Gives one model collage cell its photo, its polygon window and its edit-mode behaviour. Outside
 * edit mode the image view is the transform view, so gestures move the photo; beginEdit saves the
 * photo and its transform and makes the cell itself the transform view, and endEditWithSave
 * switches back and, without save, restores what was saved. setEditState acts only between those
 * two calls and shows its state through a frame layer that is made on first use and removed by
 * dropFrameLayer. exchangeModelCells resets the dragged cell's transform and swaps two cells'
 * photos inside one animation block.
 */
#include "jigsaw/canvas/PJModelCell.h"

#include "jigsaw/canvas/PJShapeView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"

namespace {

// Length of the ease-in-out glide in which a dropped cell returns to its place while the photos
// swap.
constexpr double kGlideSeconds = 0.3;
constexpr qreal kPickedUpAlpha = 0.5;
constexpr qreal kPickedUpLineWidth = 8;
constexpr qreal kDropTargetLineWidth = 12;

// A null image, or one with a zero or negative side such as 0 x 100, counts as no photo.
bool hasArea(const QImage& image) {
    const QSizeF size = image.deviceIndependentSize();
    return !image.isNull() && size.width() > 0 && size.height() > 0;
}

}  // namespace

// The frame argument is dropped; setProperty later gives the cell kCanvasFrame.
PJModelCell::PJModelCell(const QRectF&, QObject* parent) : MTView(QRectF(), parent) {
    loadUIAndData();
}

void PJModelCell::loadUIAndData() {
    setBackgroundColor(QColor());
    setClipsToBounds(true);
    m_imageView = new platform::ImageView(QRectF(), this);
    m_imageView->setContentMode(platform::ContentMode::ScaleAspectFill);
    addSubview(m_imageView);
    // Outside edit mode, gestures transform the photo inside the window, not the cell.
    setTransformView(m_imageView);
}

void PJModelCell::setProperty(const PJModelCellProperty* property) {
    // The outline stays fixed from beginEdit to endEditWithSave, and a null property changes
    // nothing.
    if (!property || m_bEdit) {
        return;
    }
    // A new outline starts the photo from identity, both on the image view and as the stored
    // original transform.
    setTransformView(m_imageView);
    m_imageView->setViewTransform(QTransform());
    setOriginalTransform(QTransform());
    m_property = *property;
    prepareGeometryChange();  // the clip follows shape(), which changed
    setFrame(kCanvasFrame);
    // The image view fills the outline's bounding box, so aspect fill covers the whole polygon: an
    // outline over x 0..120, y 0..180 gives a 120 x 180 view.
    m_imageView->setFrame(outline().boundingRect());
    if (m_frameLayer) {
        m_frameLayer->setPath(outline());
    }
    update();
}

QPainterPath PJModelCell::outline() const {
    return m_property.path ? *m_property.path : QPainterPath();
}

bool PJModelCell::containsPoint(const QPointF& pointInCell) const {
    if (!m_property.path) {
        return false;
    }
    QPainterPath path = *m_property.path;
    // Even-odd: a point inside a hole of a nested or self-overlapping outline is not in the cell.
    path.setFillRule(Qt::OddEvenFill);
    return path.contains(pointInCell);
}

bool PJModelCell::respondsToTouch(const platform::Touch& touch) const {
    return containsPoint(touch.locationInView(this));
}

QImage PJModelCell::image() const {
    return m_imageView->image();
}

void PJModelCell::setImage(const QImage& image) {
    m_imageView->setImage(hasArea(image) ? image : QImage());
    m_imageView->setViewTransform(QTransform());
    // During edit mode the cell is the transform view, so its own original transform is left
    // alone.
    if (!m_bEdit) {
        setOriginalTransform(QTransform());
    }
}

PJShapeView* PJModelCell::frameLayer() {
    // Made on first use and filled with an invalid colour, which PJShapeView treats as no fill.
    if (!m_frameLayer) {
        m_frameLayer = new PJShapeView(bounds(), this);
        m_frameLayer->setFillColor(QColor());
        m_frameLayer->setPath(outline());
        addSubview(m_frameLayer);
    }
    return m_frameLayer;
}

void PJModelCell::dropFrameLayer() {
    if (m_frameLayer) {
        m_frameLayer->removeFromSuperview();
        // m_frameLayer is a QPointer, but it is also cleared at once so that hasFrameLayer answers
        // false immediately.
        m_frameLayer->deleteLater();
        m_frameLayer = nullptr;
    }
}

void PJModelCell::setEditState(int state) {
    // Acts only in edit mode; setting the current state again does nothing.
    if (!m_bEdit || state == m_editState) {
        return;
    }
    m_editState = state;
    switch (state) {
        case EditStateNone:
            setAlpha(1);
            dropFrameLayer();
            break;
        case EditStatePickedUp:
            setAlpha(kPickedUpAlpha);
            // The first frameLayer() call makes the layer; the second finds it.
            frameLayer()->setLineWidth(kPickedUpLineWidth);
            frameLayer()->setStrokeColor(Qt::yellow);
            break;
        case EditStateDropTarget:
            setAlpha(1);
            frameLayer()->setLineWidth(kDropTargetLineWidth);
            frameLayer()->setStrokeColor(QColor::fromRgbF(1, 0, 0, 0.8f));
            break;
        default:
            break;
    }
}

void PJModelCell::beginEdit() {
    m_bEdit = true;
    m_oldImageViewTransform = m_imageView->viewTransform();
    m_oldImage = m_imageView->image();
    // A single finger drags the whole cell during edit mode.
    setMultipleTouchEnabled(false);
    // The cell becomes what gestures move, starting from identity.
    setTransformView(this);
    setOriginalTransform(QTransform());
}

void PJModelCell::endEditWithSave(bool save) {
    dropFrameLayer();
    setMultipleTouchEnabled(true);
    setTransformView(m_imageView);
    setAlpha(1);
    if (!save) {
        // The photo first: putting a photo back resets its transform.
        setImage(m_oldImage);
        m_imageView->setViewTransform(m_oldImageViewTransform);
        // The restored transform is also stored as the original transform, so gestures continue
        // from it.
        setOriginalTransform(m_oldImageViewTransform);
    }
    m_oldImage = QImage();
    m_bEdit = false;
    // A later edit session starts from no state, so picking this cell up shows again.
    m_editState = EditStateNone;
}

QPainterPath PJModelCell::shape() const {
    if (!m_property.path) {
        // Without an outline the cell falls back to the base view's shape.
        return View::shape();
    }
    QPainterPath path = *m_property.path;
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

void exchangeModelCells(PJModelCell* moved, PJModelCell* target) {
    // Edit states are cleared only when there is a target; with no target, moved keeps its
    // picked-up look.
    if (target) {
        if (moved) {
            moved->setEditState(PJModelCell::EditStateNone);
        }
        target->setEditState(PJModelCell::EditStateNone);
    }
    if (!moved) {
        return;
    }
    QPointer<PJModelCell> movedCell(moved);
    QPointer<PJModelCell> targetCell(target);
    // Everything set inside the block animates over kGlideSeconds, so the identity transform
    // glides the cell back to its place.
    platform::Animation::animate(
        kGlideSeconds,
        [movedCell, targetCell] {
            if (platform::View* view = movedCell->transformView()) {
                view->setViewTransform(QTransform());
            }
            movedCell->setOriginalTransform(QTransform());
            if (targetCell) {
                // The moved cell's photo is read first, because setImage replaces it.
                const QImage photo = movedCell->image();
                movedCell->setImage(targetCell->image());
                targetCell->setImage(photo);
            }
        },
        {}, platform::Animation::Curve::EaseInOut);
}

// PJModelCell: one photo of a model collage, shown through a shaped window.
//
// The cell covers the whole canvas (so cell and canvas coordinates agree) and shows its photo
// clipped to the template's polygon; the user pans, zooms and turns the photo inside that window
// (the image view is the transform view). Only touches inside the polygon under the even-odd rule
// are the cell's; the others go on to the cell below (see PJSketchpad).
//
// Edit mode (beginEdit .. endEditWithSave) turns the whole cell into what a one-finger drag moves,
// so that it can be dropped on another cell to swap photos (exchangeModelCells). Its edit state
// shows it picked up (1: half transparent, yellow outline) or as the drop target (2: red
// outline). Ending without save restores the photo and its transform from before edit mode.
// A photo with a zero side is ignored (the cell then has no photo).
#pragma once

#include <QImage>
#include <QPointer>

#include <optional>

#include "jigsaw/canvas/MTView.h"
#include "jigsaw/canvas/PJShapeView.h"
#include "jigsaw/templates/PJModelTemplate.h"

namespace platform {
class ImageView;
}

class PJModelCell : public MTView {
    Q_OBJECT
public:
    static constexpr QRectF kCanvasFrame{0, 0, 240, 360};
    enum EditState { EditStateNone = 0, EditStatePickedUp = 1, EditStateDropTarget = 2 };

    // The frame is ignored: the cell covers the canvas once it has a property.
    explicit PJModelCell(const QRectF& frame = {}, QObject* parent = nullptr);

    // Takes the outline (null is ignored); no effect in edit mode.
    void setProperty(const PJModelCellProperty* property);
    // A copy sharing the outline.
    PJModelCellProperty property() const { return m_property; }
    // The outline as the cell draws and hit-tests it (empty before a property).
    QPainterPath outline() const;
    // Even-odd containment of a point in the cell's coordinates.
    bool containsPoint(const QPointF& pointInCell) const;
    bool respondsToTouch(const platform::Touch& touch) const override;

    QImage image() const;
    void setImage(const QImage& image);
    platform::ImageView* imageView() const { return m_imageView; }

    // The outline drawn over the cell, made on first use; null while not shown.
    PJShapeView* frameLayer();
    bool hasFrameLayer() const { return m_frameLayer != nullptr; }
    int editState() const { return m_editState; }
    void setEditState(int state);
    bool bEdit() const { return m_bEdit; }
    void beginEdit();
    void endEditWithSave(bool save);

    QPainterPath shape() const override;

private:
    void loadUIAndData();
    void dropFrameLayer();

    platform::ImageView* m_imageView = nullptr;
    PJModelCellProperty m_property;
    QPointer<PJShapeView> m_frameLayer;
    bool m_bEdit = false;
    int m_editState = EditStateNone;
    QTransform m_oldImageViewTransform;
    QImage m_oldImage;
};

// Ends a drag of `moved` in edit mode: the cell glides back to its place and, when a target is
// given, the two cells swap photos (both leave their edit states).
void exchangeModelCells(PJModelCell* moved, PJModelCell* target);

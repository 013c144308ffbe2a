// PJSketchpad: the collage canvas, 240 x 360 points: a background picture at the bottom and the
// photo cells above it in a clipping content view.
//
// It loads a model or a free template into cells (reusing the cells of the same kind, adding or
// removing some when the count changes, replacing them all when the kind changes) and gives cell
// i photo i. In model mode it runs the edit mode in which a whole cell is picked up and dropped
// on another to swap their photos. It is the delegate of every cell: touches a cell does not
// claim go to the cell below it in `allCells`, so a touch reaches the topmost cell whose outline
// holds it. `screenshot` renders the collage on white at the phone screen's scale (2), whatever
// scale the window draws at.
//
// A template whose photo count differs from its cells or from the canvas's photos is not loaded
// (a log line says so): the caller checks first. Main thread only.
#pragma once

#include <QImage>
#include <QList>
#include <QPointer>

#include <memory>

#include "jigsaw/canvas/MTViewDelegate.h"
#include "jigsaw/canvas/PJModelCell.h"
#include "jigsaw/templates/PJFreeTemplate.h"
#include "jigsaw/templates/PJModelTemplate.h"
#include "platform/ui/View.h"

namespace platform {
class ImageView;
}
class MTView;

class PJSketchpad : public platform::View, public MTViewDelegate {
    Q_OBJECT
public:
    static constexpr QSizeF kCanvasSize{240, 360};
    // The phone's screen scale: exported collages have this many pixels per point.
    static constexpr qreal kScreenScale = 2;
    enum Mode { ModeModel = 0, ModeFree = 1 };

    explicit PJSketchpad(const QRectF& frame = {}, QObject* parent = nullptr);
    ~PJSketchpad() override;

    platform::ImageView* backgroundView() const { return m_backgroundView; }
    platform::View* contentView() const { return m_contentView; }
    void setBackgroundImage(const QImage& image);
    QImage backgroundImage() const;

    const QList<QImage>& allImages() const { return m_allImages; }
    // Replaces the photos; the cells change at the next template load.
    void setAllImages(const QList<QImage>& images);
    // Bottom to top after a load.
    const QList<MTView*>& allCells() const { return m_allCells; }

    void loadFreeTemplate(const PJFreeTemplate* freeTemplate);
    void loadModelTemplate(const PJModelTemplate* modelTemplate);
    const PJFreeTemplate* oldFreeTemplate() const { return m_oldFreeTemplate.get(); }
    const PJModelTemplate* oldModelTemplate() const { return m_oldModelTemplate.get(); }
    int oldMode() const { return m_oldMode; }

    void willBeginEdit();
    void willEndEditWithSave(bool save);
    bool bEdit() const { return m_bEdit; }
    PJModelCell* selectedCell() const { return m_selectedCell.data(); }
    PJModelCell* replaceableCell() const { return m_replaceableCell.data(); }

    // The cell before `cell` in allCells, or null for the first (or an unknown) cell.
    MTView* preCellOfCell(MTView* cell) const;

    // The collage: kCanvasSize x kScreenScale pixels.
    [[nodiscard]] QImage screenshot() const;

    // MTViewDelegate
    void MTViewTouchesBeganRespondingSetWithEvent(MTView* view,
                                                  const platform::TouchList& touches) override;
    void MTViewTouchesMovedRespondingSetWithEvent(MTView* view,
                                                  const platform::TouchList& touches) override;
    void MTViewTouchesEndedRespondingSetWithEvent(MTView* view,
                                                  const platform::TouchList& touches) override;
    void MTViewTouchesBeganRemainingSetWithEvent(MTView* view,
                                                 const platform::TouchList& touches) override;
    void MTViewTouchesMovedRemainingSetWithEvent(MTView* view,
                                                 const platform::TouchList& touches) override;
    void MTViewTouchesEndedRemainingSetWithEvent(MTView* view,
                                                 const platform::TouchList& touches) override;

private:
    void removeAllCells();
    template <typename Cell>
    void matchCellCount(int count);
    PJModelCell* editingModelCell(MTView* view) const;
    void drawModelCollage(QPainter& painter) const;

    platform::ImageView* m_backgroundView = nullptr;
    platform::View* m_contentView = nullptr;
    QList<QImage> m_allImages;
    QList<MTView*> m_allCells;
    std::unique_ptr<PJModelTemplate> m_oldModelTemplate;
    std::unique_ptr<PJFreeTemplate> m_oldFreeTemplate;
    int m_oldMode = ModeModel;
    bool m_bEdit = false;
    QPointer<PJModelCell> m_selectedCell;
    QPointer<PJModelCell> m_replaceableCell;
};

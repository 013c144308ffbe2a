/*
 * Builds and drives the collage canvas: a background image view under a clipping content view that
 * holds one cell per photo. Both loaders check the counts, copy the template, fit the number of
 * cells with matchCellCount, then give cell i its property and photo i, raising each cell in turn
 * so that allCells runs bottom to top. In model mode, willBeginEdit and willEndEditWithSave
 * bracket an edit in which the delegate callbacks pick a cell up when a touch begins, mark the
 * cell under the finger as the drop target as it moves, and swap photos when the touch ends.
 * Touches a cell does not claim are passed to the cell before it. screenshot renders the layers
 * directly in free mode, and in model mode draws each cell clipped to its outline.
 */
#include "jigsaw/canvas/PJSketchpad.h"

#include <QPainter>

#include <array>

#include "jigsaw/canvas/PJFreeCell.h"
#include "jigsaw/canvas/PJModelCell.h"
#include "platform/core/Log.h"
#include "platform/ui/ImageView.h"

namespace {

// Used as the factor by which the silhouette is shrunk.
constexpr qreal kBackgroundShadowBlur = 3;

// The background's soft black shadow. An opaque background covering the canvas hides it
// entirely, so it is only drawn for pictures with transparency.
void drawBackgroundShadow(QPainter& painter, const QImage& background, const QRectF& rect) {
    if (background.isNull() || !background.hasAlphaChannel()) {
        return;
    }
    // Blur by shrinking and growing the silhouette again: cheap and soft enough for 3 points.
    const QSize small((rect.size() / kBackgroundShadowBlur).toSize().expandedTo(QSize(1, 1)));
    QImage silhouette(small, QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(Qt::transparent);
    {
        QPainter shape(&silhouette);
        shape.setRenderHint(QPainter::SmoothPixmapTransform);
        shape.drawImage(QRectF(QPointF(0, 0), QSizeF(small)), background);
        // SourceIn keeps the picture's alpha and replaces its colour with black.
        shape.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shape.fillRect(silhouette.rect(), Qt::black);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretched back to full size with smooth scaling, which softens the edges; no offset is
    // applied.
    painter.drawImage(rect, silhouette);
    painter.restore();
}

}  // namespace

PJSketchpad::PJSketchpad(const QRectF& frame, QObject* parent) : View(frame, parent) {
    setBackgroundColor(QColor());
    m_backgroundView = new platform::ImageView(bounds(), this);
    // The background is stretched to the canvas, ignoring its aspect ratio.
    m_backgroundView->setContentMode(platform::ContentMode::ScaleToFill);
    addSubview(m_backgroundView);
    m_contentView = new platform::View(bounds(), this);
    m_contentView->setBackgroundColor(QColor());
    // Cells cover the whole canvas, and this clip keeps their content inside it.
    m_contentView->setClipsToBounds(true);
    addSubview(m_contentView);
}

PJSketchpad::~PJSketchpad() = default;

void PJSketchpad::setBackgroundImage(const QImage& image) {
    m_backgroundView->setImage(image);
}

QImage PJSketchpad::backgroundImage() const {
    return m_backgroundView->image();
}

void PJSketchpad::setAllImages(const QList<QImage>& images) {
    m_allImages = images;
}

void PJSketchpad::removeAllCells() {
    for (MTView* cell : std::as_const(m_allCells)) {
        cell->removeFromSuperview();
        // Removed cells are deleted later, and the pick-up and drop-target pointers are cleared.
        cell->deleteLater();
    }
    m_allCells.clear();
    m_selectedCell = nullptr;
    m_replaceableCell = nullptr;
}

template <typename Cell>
void PJSketchpad::matchCellCount(int count) {
    // New cells get the sketchpad as their delegate and are added on top; extra cells are taken
    // off the end of the list.
    while (m_allCells.size() < count) {
        auto* cell = new Cell(QRectF(), m_contentView);
        cell->setDelegate(this);
        m_allCells.append(cell);
        m_contentView->addSubview(cell);
    }
    while (m_allCells.size() > count) {
        MTView* cell = m_allCells.takeLast();
        cell->removeFromSuperview();
        cell->deleteLater();
    }
}

void PJSketchpad::loadFreeTemplate(const PJFreeTemplate* freeTemplate) {
    if (!freeTemplate) {
        return;
    }
    const qsizetype count = qsizetype(freeTemplate->cells.size());
    // A template is loaded only when its photo count, its cell count and the canvas's photo count
    // all agree; for example, 4 cells with 3 photos only logs a line.
    if (freeTemplate->photos != std::size_t(count) || count != m_allImages.size()) {
        platform::log(QStringLiteral("Collage template %1 for %2 photos not loaded: %3 photos")
                          .arg(freeTemplate->id)
                          .arg(freeTemplate->photos)
                          .arg(m_allImages.size()));
        return;
    }
    // A change of kind drops every cell, so after this point every cell in the list was made as
    // the kind being loaded.
    if (m_oldMode == ModeModel) {
        removeAllCells();
    }
    m_oldMode = ModeFree;
    // Cells are given pointers into the stored copy; passing oldFreeTemplate() back in reuses that
    // copy instead of copying it over itself.
    if (m_oldFreeTemplate.get() != freeTemplate) {
        m_oldFreeTemplate = std::make_unique<PJFreeTemplate>(*freeTemplate);
    }
    matchCellCount<PJFreeCell>(int(count));
    for (qsizetype i = 0; i < count; ++i) {
        auto* cell = static_cast<PJFreeCell*>(m_allCells[i]);
        cell->setProperty(&m_oldFreeTemplate->cells[std::size_t(i)]);
        cell->setImage(m_allImages[i]);
        // Raising the cells in index order leaves them stacked bottom to top, matching allCells.
        m_contentView->bringSubviewToFront(cell);
    }
}

void PJSketchpad::loadModelTemplate(const PJModelTemplate* modelTemplate) {
    if (!modelTemplate) {
        return;
    }
    const qsizetype count = qsizetype(modelTemplate->cells.size());
    if (modelTemplate->photos != std::size_t(count) || count != m_allImages.size()) {
        platform::log(QStringLiteral("Collage template %1 for %2 photos not loaded: %3 photos")
                          .arg(modelTemplate->id)
                          .arg(modelTemplate->photos)
                          .arg(m_allImages.size()));
        return;
    }
    if (m_oldMode == ModeFree) {
        removeAllCells();
    }
    m_oldMode = ModeModel;
    if (m_oldModelTemplate.get() != modelTemplate) {
        m_oldModelTemplate = std::make_unique<PJModelTemplate>(*modelTemplate);
    }
    matchCellCount<PJModelCell>(int(count));
    for (qsizetype i = 0; i < count; ++i) {
        auto* cell = static_cast<PJModelCell*>(m_allCells[i]);
        cell->setProperty(&m_oldModelTemplate->cells[std::size_t(i)]);
        cell->setImage(m_allImages[i]);
        m_contentView->bringSubviewToFront(cell);
    }
}

void PJSketchpad::willBeginEdit() {
    // Only acts in model mode, and repeated calls are ignored.
    if (m_bEdit || m_oldMode != ModeModel) {
        return;
    }
    m_bEdit = true;
    for (MTView* cell : std::as_const(m_allCells)) {
        if (auto* model = qobject_cast<PJModelCell*>(cell)) {
            model->beginEdit();
        }
    }
}

void PJSketchpad::willEndEditWithSave(bool save) {
    if (!m_bEdit || m_oldMode != ModeModel) {
        return;
    }
    m_bEdit = false;
    m_selectedCell = nullptr;
    m_replaceableCell = nullptr;
    for (MTView* cell : std::as_const(m_allCells)) {
        if (auto* model = qobject_cast<PJModelCell*>(cell)) {
            model->endEditWithSave(save);
        }
    }
}

MTView* PJSketchpad::preCellOfCell(MTView* cell) const {
    const qsizetype index = m_allCells.indexOf(cell);
    // indexOf gives -1 for an unknown cell and 0 for the first, and both give null.
    return index > 0 ? m_allCells[index - 1] : nullptr;
}

PJModelCell* PJSketchpad::editingModelCell(MTView* view) const {
    // Outside edit mode this returns null, so the edit callbacks do nothing.
    return m_bEdit ? qobject_cast<PJModelCell*>(view) : nullptr;
}

void PJSketchpad::MTViewTouchesBeganRespondingSetWithEvent(MTView* view,
                                                           const platform::TouchList&) {
    PJModelCell* cell = editingModelCell(view);
    if (!cell || cell == m_selectedCell) {
        return;
    }
    // The picked-up cell is drawn above the others; allCells is rebuilt to match when the touch
    // ends.
    m_contentView->bringSubviewToFront(cell);
    if (m_selectedCell) {
        m_selectedCell->setEditState(PJModelCell::EditStateNone);
    }
    m_selectedCell = cell;
    cell->setEditState(PJModelCell::EditStatePickedUp);
    // Every other cell gets setBProcess(false) until the touch ends.
    for (MTView* other : std::as_const(m_allCells)) {
        if (other != cell) {
            other->setBProcess(false);
        }
    }
}

void PJSketchpad::MTViewTouchesMovedRespondingSetWithEvent(MTView* view,
                                                           const platform::TouchList& touches) {
    if (!editingModelCell(view) || touches.isEmpty()) {
        return;
    }
    const QPointF location = touches.first().locationInView(m_contentView);
    for (MTView* candidate : std::as_const(m_allCells)) {
        auto* cell = qobject_cast<PJModelCell*>(candidate);
        // Cells are checked in allCells order, skipping the picked-up cell and the current target;
        // the first whose outline holds the finger becomes the new target.
        if (!cell || cell == m_selectedCell || cell == m_replaceableCell ||
            !cell->containsPoint(cell->convertPointFromView(location, m_contentView))) {
            continue;
        }
        if (m_replaceableCell) {
            m_replaceableCell->setEditState(PJModelCell::EditStateNone);
        }
        m_replaceableCell = cell;
        cell->setEditState(PJModelCell::EditStateDropTarget);
        break;
    }
}

void PJSketchpad::MTViewTouchesEndedRespondingSetWithEvent(MTView* view,
                                                           const platform::TouchList&) {
    if (!editingModelCell(view)) {
        return;
    }
    if (m_selectedCell) {
        exchangeModelCells(m_selectedCell, m_replaceableCell);
    }
    m_replaceableCell = nullptr;
    // Rebuilt from the content view's subviews, so the order of allCells follows the stacking
    // after the raise above.
    m_allCells.clear();
    for (platform::View* subview : m_contentView->subviews()) {
        if (auto* cell = qobject_cast<MTView*>(subview)) {
            m_allCells.append(cell);
        }
    }
    for (MTView* cell : std::as_const(m_allCells)) {
        cell->setBProcess(true);
    }
}

void PJSketchpad::MTViewTouchesBeganRemainingSetWithEvent(MTView* view,
                                                          const platform::TouchList& touches) {
    // Touches this cell does not claim go to the cell before it, which passes its own unclaimed
    // touches on in the same way.
    if (MTView* below = preCellOfCell(view)) {
        below->touchesBegan(touches);
    }
}

void PJSketchpad::MTViewTouchesMovedRemainingSetWithEvent(MTView* view,
                                                          const platform::TouchList& touches) {
    if (MTView* below = preCellOfCell(view)) {
        below->touchesMoved(touches);
    }
}

void PJSketchpad::MTViewTouchesEndedRemainingSetWithEvent(MTView* view,
                                                          const platform::TouchList& touches) {
    if (MTView* below = preCellOfCell(view)) {
        below->touchesEnded(touches);
    }
}

void PJSketchpad::drawModelCollage(QPainter& painter) const {
    const QRectF canvas(QPointF(0, 0), kCanvasSize);
    drawBackgroundShadow(painter, m_backgroundView->image(), canvas);
    painter.save();
    // The background view is drawn through its transform relative to the sketchpad.
    painter.setTransform(m_backgroundView->itemTransform(this), true);
    m_backgroundView->renderTree(painter);
    painter.restore();
    for (MTView* view : m_allCells) {
        auto* cell = qobject_cast<PJModelCell*>(view);
        if (!cell || cell->isHidden()) {
            continue;
        }
        painter.save();
        // Each cell is drawn through the content view's transform and clip, then its own
        // transform, then clipped to its outline via shape().
        painter.setTransform(m_contentView->itemTransform(this), true);
        painter.setClipRect(m_contentView->bounds(), Qt::IntersectClip);
        painter.setTransform(cell->itemTransform(m_contentView), true);
        painter.setClipPath(cell->shape(), Qt::IntersectClip);
        cell->renderTree(painter);
        painter.restore();
    }
}

QImage PJSketchpad::screenshot() const {
    // The canvas in pixels at kScreenScale: 240 x 360 points give 480 x 720 pixels.
    const QSize pixels = (kCanvasSize * kScreenScale).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(kScreenScale, kScreenScale);
    if (m_oldMode == ModeFree) {
        // Free mode draws the two layers bottom first, skipping hidden ones and clipping those
        // that clip.
        const std::array<const platform::View*, 2> layers = {m_backgroundView, m_contentView};
        for (const platform::View* layer : layers) {
            if (layer->isHidden()) {
                continue;
            }
            painter.save();
            painter.setTransform(layer->itemTransform(this), true);
            if (layer->clipsToBounds()) {
                painter.setClipRect(layer->bounds(), Qt::IntersectClip);
            }
            layer->renderTree(painter);
            painter.restore();
        }
    } else {
        drawModelCollage(painter);
    }
    // The painter is ended so the image is finished before it is returned.
    painter.end();
    return image;
}

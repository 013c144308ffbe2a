/*
 * Keeps model geometry (centre, bounds, transform, alpha and background) beside a shown copy that
 * drives the graphics item, so an animation can move the shown values while the model already
 * holds the target. Setters update the model and hand the from and to values to changeModel. When
 * Animation does not take the change, the shown value jumps at once. The subview list sets the
 * stacking order, with z following the index, and the front-to-back order of hit testing.
 * Conversions run through model transforms to the root, layout is deferred to the event loop, and
 * renderItem paints a tree into an image without a scene.
 */
#include "platform/ui/View.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include "platform/ui/Animation.h"
#include "platform/ui/KeyRouter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// Maps bounds coordinates to superview coordinates. It moves the bounds centre to the origin,
// applies the view transform about it, then moves the origin to the centre. Example: bounds
// (0,0,100,50), centre (200,100) and identity map (0,0) to (150,75).
QTransform itemTransformFor(const QPointF& center, const QRectF& bounds,
                            const QTransform& transform) {
    const QPointF boundsCenter = bounds.center();
    return QTransform::fromTranslate(-boundsCenter.x(), -boundsCenter.y()) * transform *
           QTransform::fromTranslate(center.x(), center.y());
}

// Paints one item and its children with the painter already in the item's coordinates.
void renderItem(QPainter& painter, QGraphicsItem* item, bool paintSelf) {
    if (paintSelf) {
        QStyleOptionGraphicsItem option;
        option.exposedRect = item->boundingRect();
        option.rect = option.exposedRect.toAlignedRect();
        item->paint(&painter, &option, nullptr);
    }
    QList<QGraphicsItem*> children = item->childItems();
    // The stable sort keeps childItems order among equal z values.
    std::stable_sort(children.begin(), children.end(),
                     [](QGraphicsItem* a, QGraphicsItem* b) { return a->zValue() < b->zValue(); });
    const bool clips = item->flags() & QGraphicsItem::ItemClipsChildrenToShape;
    for (QGraphicsItem* child : children) {
        // Skipping a child also skips its whole subtree.
        if (!child->isVisible() || child->opacity() <= 0) {
            continue;
        }
        painter.save();
        if (clips) {
            // The clip is set in the parent's coordinates before the child's transform is applied.
            // Intersecting keeps any clips from further up.
            painter.setClipRect(item->boundingRect(), Qt::IntersectClip);
        }
        painter.setTransform(child->itemTransform(item), true);
        painter.setOpacity(painter.opacity() * child->opacity());
        renderItem(painter, child, true);
        painter.restore();
    }
}

// Spreads a change of the superview's extent over the flexible parts of one axis.
void resizeAxis(qreal& start, qreal& length, qreal oldExtent, qreal newExtent, bool flexStart,
                bool flexLength, bool flexEnd) {
    const qreal delta = newExtent - oldExtent;
    // Nothing changes when the extent is the same or no part of the axis is flexible.
    if (delta == 0 || !(flexStart || flexLength || flexEnd)) {
        return;
    }
    // The far margin is derived from the old extent. It is never written back and takes whatever
    // is left over.
    const qreal end = oldExtent - start - length;
    const qreal startPart = flexStart ? std::max<qreal>(start, 0) : 0;
    const qreal lengthPart = flexLength ? std::max<qreal>(length, 0) : 0;
    const qreal endPart = flexEnd ? std::max<qreal>(end, 0) : 0;
    const qreal sum = startPart + lengthPart + endPart;
    const int flexCount = int(flexStart) + int(flexLength) + int(flexEnd);
    auto share = [&](bool flex, qreal part) {
        if (!flex) {
            return qreal(0);
        }
        // The change is shared in proportion to the flexible parts' current sizes, or equally if
        // they are all 0. Example: start 20, length 100, extent 200→300, left and width flexible:
        // start gains 100·20/120 ≈ 16.7 and length gains ≈ 83.3.
        return sum > 0 ? delta * part / sum : delta / flexCount;
    };
    start += share(flexStart, startPart);
    // The length is clamped so that shrinking never makes it negative.
    length = std::max<qreal>(0, length + share(flexLength, lengthPart));
}

}  // namespace

View::View(const QRectF& frame, QObject* parent) {
    setParent(parent);
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, false);
    setAcceptedMouseButtons(Qt::NoButton);
    // Bounds always start at origin 0. The frame is read as superview coordinates.
    m_bounds = QRectF(QPointF(0, 0), frame.size());
    m_center = frame.center();
    // Shown values start equal to the model, so construction never animates.
    m_shown.center = m_center;
    m_shown.bounds = m_bounds;
    applyShownGeometry();
}

View::~View() {
    KeyRouter::layerHidden(this);
    if (m_superview) {
        // m_superview is a guarded pointer, so it is null here if the superview is already gone.
        m_superview->m_subviews.removeOne(this);
    }
    // Subviews owned by someone else (a view controller's view) outlive this view; the owned ones
    // are deleted with the graphics item after this body, when this view's list is gone already.
    for (View* view : m_subviews) {
        view->m_superview = nullptr;
        if (view->QObject::parent() != this) {
            view->setParentItem(nullptr);
            if (view->scene()) {
                view->scene()->removeItem(view);
            }
        }
    }
    m_subviews.clear();
}

QRectF View::frame() const {
    // With a transform, the frame is the bounding box of the transformed bounds.
    return transformToSuperview().mapRect(m_bounds);
}

void View::setFrame(const QRectF& frame) {
    // The frame of a transformed view is not well defined; like the phone framework we keep the
    // transform and place the centre and size.
    setCenter(frame.center());
    // The bounds origin is kept; only its size follows the frame.
    setBounds(QRectF(m_bounds.topLeft(), frame.size()));
}

void View::setBounds(const QRectF& bounds) {
    if (bounds == m_bounds) {
        return;
    }
    const QRectF old = m_bounds;
    m_bounds = bounds;
    // The animation starts from the shown value, so a change in mid-animation continues from what
    // is on screen.
    changeModel(Property::Bounds, QVariant(m_shown.bounds), QVariant(bounds));
    // Only a change of size autoresizes subviews and schedules layout. A new origin does neither.
    if (old.size() != bounds.size()) {
        resizeSubviewsWithOldSize(old.size());
        setNeedsLayout();
    }
    emit frameChanged();
}

void View::setCenter(const QPointF& center) {
    if (center == m_center) {
        return;
    }
    m_center = center;
    changeModel(Property::Center, QVariant(m_shown.center), QVariant(center));
    emit frameChanged();
}

void View::setViewTransform(const QTransform& transform) {
    if (transform == m_transform) {
        return;
    }
    m_transform = transform;
    changeModel(Property::Transform, QVariant(m_shown.transform), QVariant(transform));
    emit frameChanged();
}

void View::setAlpha(qreal alpha) {
    // Clamping before the comparison makes out-of-range repeats, such as 1.5 after 1, no-ops.
    alpha = std::clamp<qreal>(alpha, 0, 1);
    if (alpha == m_alpha) {
        return;
    }
    m_alpha = alpha;
    changeModel(Property::Alpha, QVariant(m_shown.alpha), QVariant(alpha));
}

void View::setHidden(bool hidden) {
    // KeyRouter hears only of a real change, but setVisible runs every time.
    if (hidden != m_hidden) {
        KeyRouter::layerHidden(this);
    }
    m_hidden = hidden;
    setVisible(!hidden);
}

void View::setBackgroundColor(const QColor& color) {
    if (color == m_backgroundColor) {
        return;
    }
    // An invalid colour means "clear"; animate through transparent of the same hue.
    const QColor from = m_shown.background.isValid()
                            ? m_shown.background
                            : QColor(color.red(), color.green(), color.blue(), 0);
    m_backgroundColor = color;
    changeModel(Property::Background, QVariant(from), QVariant(color));
}

void View::setClipsToBounds(bool clips) {
    m_clipsToBounds = clips;
    // The item's shape is its shown bounds, so children are clipped to them.
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, clips);
}

void View::changeModel(Property property, const QVariant& from, const QVariant& to) {
    const int key = static_cast<int>(property);
    // When Animation::capture does not take the change, any running animation of this property is
    // cancelled, so it cannot later overwrite the value set here.
    if (!Animation::capture(this, key, from, to)) {
        Animation::cancel(this, key);
        setShown(property, to);
    }
}

void View::setShown(Property property, const QVariant& value) {
    switch (property) {
        case Property::Center:
            m_shown.center = value.toPointF();
            break;
        case Property::Bounds:
            // Qt requires prepareGeometryChange before boundingRect changes.
            prepareGeometryChange();
            m_shown.bounds = value.toRectF();
            break;
        case Property::Transform:
            m_shown.transform = value.value<QTransform>();
            break;
        case Property::Alpha:
            m_shown.alpha = value.toReal();
            setOpacity(m_shown.alpha);
            // Alpha and background leave the item transform alone, so they return before it is
            // rebuilt.
            return;
        case Property::Background:
            m_shown.background = value.value<QColor>();
            update();
            return;
    }
    applyShownGeometry();
}

void View::applyShownGeometry() {
    setTransform(itemTransformFor(m_shown.center, m_shown.bounds, m_shown.transform));
    update();
}

QTransform View::transformToSuperview() const {
    // This uses the model, not the shown values, so frames, conversions and hit tests already see
    // the target during an animation.
    return itemTransformFor(m_center, m_bounds, m_transform);
}

QTransform View::transformToRoot() const {
    QTransform result = transformToSuperview();
    for (const View* up = superview(); up; up = up->superview()) {
        // Each ancestor's transform is applied after the child's, giving child → root.
        result *= up->transformToSuperview();
    }
    return result;
}

View* View::superview() const {
    return m_superview.data();
}

void View::attach(View* view, int index) {
    // A null view, the view itself or one of its ancestors is refused, since the last would make a
    // cycle.
    if (!view || view == this || isDescendantOfView(view)) {
        return;
    }
    // The old window is read before the move, so a change of window can be detected.
    Window* oldWindow = view->window();
    if (view->m_superview) {
        view->m_superview->m_subviews.removeOne(view);
    }
    index = std::clamp(index, 0, int(m_subviews.size()));
    m_subviews.insert(index, view);
    view->m_superview = this;
    // QObject ownership is taken only when the view has no owner yet.
    if (!view->QObject::parent()) {
        view->setParent(this);
    }
    view->setParentItem(this);
    restack();
    view->didMoveToSuperview();
    if (view->window() != oldWindow) {
        // Window notifications go out only when the window actually changes.
        view->notifyMovedToWindow();
    }
}

void View::addSubview(View* view) {
    attach(view, int(m_subviews.size()));
}

void View::insertSubviewAtIndex(View* view, int index) {
    attach(view, index);
}

void View::insertSubviewAboveSubview(View* view, View* sibling) {
    const int at = m_subviews.indexOf(sibling);
    if (view && view->m_superview == this && m_subviews.indexOf(view) < at) {
        // Example: [A,B,C] with A placed above C inserts at 2 into [B,C], giving [B,C,A].
        attach(view, at);  // removing `view` first shifts the sibling down by one
    } else {
        attach(view, at < 0 ? int(m_subviews.size()) : at + 1);
    }
}

void View::insertSubviewBelowSubview(View* view, View* sibling) {
    int at = m_subviews.indexOf(sibling);
    // Example: [A,B,C] with A placed below C uses index 1 in [B,C], giving [B,A,C]. A missing
    // sibling sends the view to the back.
    if (view && view->m_superview == this && m_subviews.indexOf(view) < at) {
        --at;
    }
    attach(view, at < 0 ? 0 : at);
}

void View::removeFromSuperview() {
    View* up = m_superview.data();
    if (!up) {
        return;
    }
    Window* oldWindow = window();
    up->m_subviews.removeOne(this);
    m_superview = nullptr;
    setParentItem(nullptr);
    if (scene()) {
        scene()->removeItem(this);
    }
    didMoveToSuperview();
    // Only a view that was in a window is told it moved.
    if (oldWindow) {
        notifyMovedToWindow();
    }
}

// Returns whether the slot changed. The old view is removed from its superview but not deleted,
// and the new one is not added here.
bool View::replaceKeptSubview(QPointer<View>& slot, View* view) {
    if (slot == view) {
        return false;
    }
    if (slot) {
        slot->removeFromSuperview();
    }
    slot = view;
    return true;
}

void View::bringSubviewToFront(View* view) {
    // A view that is not a subview makes removeOne fail, and nothing happens.
    if (m_subviews.removeOne(view)) {
        m_subviews.append(view);
        restack();
    }
}

void View::sendSubviewToBack(View* view) {
    if (m_subviews.removeOne(view)) {
        m_subviews.prepend(view);
        restack();
    }
}

void View::exchangeSubviewAtIndexWithSubviewAtIndex(int first, int second) {
    const int count = int(m_subviews.size());
    if (first < 0 || second < 0 || first >= count || second >= count) {
        return;
    }
    m_subviews.swapItemsAt(first, second);
    restack();
}

void View::restack() {
    for (int i = 0; i < m_subviews.size(); ++i) {
        // z equals the index, so later subviews draw above earlier ones.
        m_subviews[i]->setZValue(i);
    }
}

bool View::isDescendantOfView(const View* view) const {
    // A view counts as its own descendant.
    for (const View* v = this; v; v = v->superview()) {
        if (v == view) {
            return true;
        }
    }
    return false;
}

View* View::viewWithTag(int tag) {
    // Depth-first search: the view itself first, then subviews from back to front.
    if (m_tag == tag) {
        return this;
    }
    for (View* view : m_subviews) {
        if (View* found = view->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

Window* View::window() const {
    const View* top = this;
    while (top->superview()) {
        top = top->superview();
    }
    return Window::windowOfRootView(top);
}

void View::notifyMovedToWindow() {
    KeyRouter::layerHidden(this);
    // A view that leaves the window takes no more keys: its input editing ends, as on the phone.
    if (!window()) {
        Keyboard::endEditing(this, true);
    }
    didMoveToWindow();
    // The list is copied because the callbacks may change the subviews.
    const auto children = m_subviews;
    for (View* view : children) {
        view->notifyMovedToWindow();
    }
}

QPointF View::convertPointToView(const QPointF& point, const View* view) const {
    const QPointF inRoot = transformToRoot().map(point);
    // A null view means root, that is window, coordinates.
    return view ? view->transformToRoot().inverted().map(inRoot) : inRoot;
}

QPointF View::convertPointFromView(const QPointF& point, const View* view) const {
    const QPointF inRoot = view ? view->transformToRoot().map(point) : point;
    return transformToRoot().inverted().map(inRoot);
}

QRectF View::convertRectToView(const QRectF& rect, const View* view) const {
    QTransform t = transformToRoot();
    if (view) {
        t *= view->transformToRoot().inverted();
    }
    return t.mapRect(rect);
}

QRectF View::convertRectFromView(const QRectF& rect, const View* view) const {
    QTransform t = view ? view->transformToRoot() : QTransform();
    t *= transformToRoot().inverted();
    return t.mapRect(rect);
}

View* View::hitTest(const QPointF& point) {
    // pointInside gates the subviews too, so parts of subviews outside their superview's bounds
    // are never hit.
    if (m_hidden || !m_userInteractionEnabled || m_alpha < 0.01 || !pointInside(point)) {
        return nullptr;
    }
    // Subviews are tried from front to back, with the point mapped into each child's bounds. A
    // non-invertible child, such as one scaled to zero, is skipped.
    for (int i = int(m_subviews.size()) - 1; i >= 0; --i) {
        View* child = m_subviews[i];
        bool invertible = false;
        const QTransform inverse = child->transformToSuperview().inverted(&invertible);
        if (!invertible) {
            continue;
        }
        if (View* hit = child->hitTest(inverse.map(point))) {
            return hit;
        }
    }
    return this;
}

bool View::pointInside(const QPointF& point) const {
    // Half-open on the far edges, so that neighbouring views never both claim a point.
    return point.x() >= m_bounds.left() && point.x() < m_bounds.right() &&
           point.y() >= m_bounds.top() && point.y() < m_bounds.bottom();
}

void View::touchesBegan(const TouchList& touches) {
    // By default touches pass up the superview chain. An override stops them unless it calls this.
    if (View* up = superview()) {
        up->touchesBegan(touches);
    }
}

void View::touchesMoved(const TouchList& touches) {
    if (View* up = superview()) {
        up->touchesMoved(touches);
    }
}

void View::touchesEnded(const TouchList& touches) {
    if (View* up = superview()) {
        up->touchesEnded(touches);
    }
}

void View::touchesCancelled(const TouchList& touches) {
    if (View* up = superview()) {
        up->touchesCancelled(touches);
    }
}

void View::setNeedsLayout() {
    // Repeated calls collapse into one layout per turn of the event loop. The timer's context is
    // this view, so it does not fire after the view is deleted.
    if (m_layoutPending) {
        return;
    }
    m_layoutPending = true;
    QTimer::singleShot(0, this, [this] { layoutIfNeeded(); });
}

void View::layoutIfNeeded() {
    if (!m_layoutPending) {
        return;
    }
    // The flag is cleared first, so a setNeedsLayout from inside layoutSubviews schedules another
    // pass.
    m_layoutPending = false;
    layoutSubviews();
}

void View::sizeToFit() {
    // The top-left of the frame stays where it is, and only its size changes.
    const QSizeF size = sizeThatFits(m_bounds.size());
    const QRectF f = frame();
    setFrame(QRectF(f.topLeft(), size));
}

void View::resizeSubviewsWithOldSize(const QSizeF& oldSize) {
    if (!m_autoresizesSubviews) {
        return;
    }
    // The list is copied because autoresize can run code that changes the subviews.
    const auto children = m_subviews;
    for (View* view : children) {
        view->autoresize(oldSize, m_bounds.size());
    }
}

void View::autoresize(const QSizeF& oldSuperSize, const QSizeF& newSuperSize) {
    if (m_autoresizing == AutoresizingNone) {
        return;
    }
    const QRectF f = frame();
    // Autoresizing works on the frame in superview coordinates.
    qreal x = f.x(), y = f.y(), w = f.width(), h = f.height();
    resizeAxis(x, w, oldSuperSize.width(), newSuperSize.width(),
               m_autoresizing.testFlag(FlexibleLeftMargin), m_autoresizing.testFlag(FlexibleWidth),
               m_autoresizing.testFlag(FlexibleRightMargin));
    resizeAxis(y, h, oldSuperSize.height(), newSuperSize.height(),
               m_autoresizing.testFlag(FlexibleTopMargin), m_autoresizing.testFlag(FlexibleHeight),
               m_autoresizing.testFlag(FlexibleBottomMargin));
    setFrame(QRectF(x, y, w, h));
}

QRectF View::boundingRect() const {
    return m_shown.bounds;
}

void View::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    // The window's view passes its viewport; drawing into an image passes none.
    if (widget) {
        KeyRouter::viewDrawn(this);
    }
    const QRectF rect = m_shown.bounds;
    // An invalid or fully transparent background is not filled.
    if (m_shown.background.isValid() && m_shown.background.alpha() > 0) {
        painter->fillRect(rect, m_shown.background);
    }
    drawRect(*painter, rect);
}

void View::renderTree(QPainter& painter) const {
    // renderItem and paint are non-const, hence the const_cast.
    renderItem(painter, const_cast<View*>(this), true);
}

QImage View::renderImage(const QSize& pixelSize) const {
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The empty check also prevents dividing by zero in the scale below.
    if (pixelSize.isEmpty() || m_shown.bounds.isEmpty()) {
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    // Example: bounds 100×50 into 200×100 pixels is a scale of 2. The translate brings the bounds
    // origin, which may be non-zero, to the image corner.
    painter.scale(pixelSize.width() / m_shown.bounds.width(),
                  pixelSize.height() / m_shown.bounds.height());
    painter.translate(-m_shown.bounds.topLeft());
    renderTree(painter);
    return image;
}

QImage View::renderImage(qreal scale) const {
    const QSizeF size = m_shown.bounds.size() * scale;
    // Example: scale 2 on a width of 160.25 gives 320.5, which lround rounds to 321.
    return renderImage(QSize(int(std::lround(size.width())), int(std::lround(size.height()))));
}

}  // namespace platform

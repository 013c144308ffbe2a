// View: the rectangle every screen is built of, standing in for the phone framework's view.
//
// A View has a frame in its superview's coordinates, bounds in its own coordinates (the bounds
// origin is what a scroll view moves), a centre, an affine transform about its centre, alpha,
// hidden, a background colour, clipping, a user-interaction flag, a tag and an ordered list of
// subviews (back to front). Geometry setters change the model value at once; inside an
// Animation block the drawn state follows the model over the animation's duration.
//
// Ownership: a view added as a subview becomes the QObject child of its superview unless it already
// has a QObject parent (a view controller keeps its own view). Removing a view from its superview
// does not delete it; it stays owned by its QObject parent. Deleting a view deletes the subviews it
// owns and detaches the ones owned elsewhere.
//
// Not reproduced: layers, gesture recognisers, constraints, the responder chain through view
// controllers (touches a view does not handle go to its superview).
#pragma once

#include <QColor>
#include <QGraphicsObject>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QTransform>

#include "platform/ui/Touch.h"

class QKeyEvent;

namespace platform {

class Window;

class View : public QGraphicsObject {
    Q_OBJECT
public:
    // How a view follows its superview's size change (the phone framework's autoresizing).
    enum AutoresizingFlag {
        AutoresizingNone = 0,
        FlexibleLeftMargin = 1 << 0,
        FlexibleWidth = 1 << 1,
        FlexibleRightMargin = 1 << 2,
        FlexibleTopMargin = 1 << 3,
        FlexibleHeight = 1 << 4,
        FlexibleBottomMargin = 1 << 5,
    };
    Q_DECLARE_FLAGS(Autoresizing, AutoresizingFlag)

    explicit View(const QRectF& frame = {}, QObject* parent = nullptr);
    ~View() override;

    // Geometry (model values).
    QRectF frame() const;
    void setFrame(const QRectF& frame);
    QRectF bounds() const { return m_bounds; }
    void setBounds(const QRectF& bounds);
    QPointF center() const { return m_center; }
    void setCenter(const QPointF& center);
    QTransform viewTransform() const { return m_transform; }
    void setViewTransform(const QTransform& transform);

    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { m_multipleTouchEnabled = enabled; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    Autoresizing autoresizingMask() const { return m_autoresizing; }
    void setAutoresizingMask(Autoresizing mask) { m_autoresizing = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool on) { m_autoresizesSubviews = on; }

    // The view hierarchy.
    View* superview() const;
    const QList<View*>& subviews() const { return m_subviews; }
    void addSubview(View* view);
    void insertSubviewAtIndex(View* view, int index);
    void insertSubviewAboveSubview(View* view, View* sibling);
    void insertSubviewBelowSubview(View* view, View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);
    void exchangeSubviewAtIndexWithSubviewAtIndex(int first, int second);
    bool isDescendantOfView(const View* view) const;
    View* viewWithTag(int tag);
    Window* window() const;

    // Coordinates. Points are converted through every transform on the way; nullptr means the
    // window (the root of this view's tree).
    QPointF convertPointToView(const QPointF& point, const View* view) const;
    QPointF convertPointFromView(const QPointF& point, const View* view) const;
    QRectF convertRectToView(const QRectF& rect, const View* view) const;
    QRectF convertRectFromView(const QRectF& rect, const View* view) const;
    // Maps a point of this view into its superview's coordinates (model values).
    QTransform transformToSuperview() const;
    QTransform transformToRoot() const;

    // Hit testing in the phone framework's way: hidden, transparent or non-interactive views and
    // points outside a view's bounds are skipped; the topmost subview wins.
    virtual View* hitTest(const QPointF& point);
    virtual bool pointInside(const QPointF& point) const;

    // Touches. The default passes them on to the superview.
    virtual void touchesBegan(const TouchList& touches);
    virtual void touchesMoved(const TouchList& touches);
    virtual void touchesEnded(const TouchList& touches);
    virtual void touchesCancelled(const TouchList& touches);
    // Asked for each ancestor of a touched view while the touch moves; a view answering true
    // takes the touch over (the touched view gets touchesCancelled). Scroll views use it.
    virtual bool shouldTakeOverTouch(const Touch& touch) { return false; }

    // Layout and drawing.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual QSizeF sizeThatFits(const QSizeF& size) const { return m_bounds.size(); }
    void sizeToFit();
    void setNeedsDisplay() { update(); }
    // Draws the view's own content in bounds coordinates, above the background colour.
    virtual void drawRect(QPainter& painter, const QRectF& rect) {}

    // Draws this view and its subviews into a new image of the given pixel size; the view's bounds
    // are scaled to fill it. Hidden views are skipped; the view's own alpha and transform are not
    // applied (as when a view draws itself into a bitmap).
    QImage renderImage(const QSize& pixelSize) const;
    QImage renderImage(qreal scale = 1.0) const;
    void renderTree(QPainter& painter) const;

    // The text a user reads on this view (a label's text, a button's title), for tests and
    // lookups; empty for plain views.
    virtual QString displayedText() const { return {}; }

    // Keys. A key layer stands in for a window of its own (an alert, a sheet, a presented
    // screen): while one shows, the window's keys go only to the frontmost one (see KeyRouter).
    bool isKeyLayer() const { return m_keyLayer; }
    void setKeyLayer(bool layer) { m_keyLayer = layer; }
    // Asked first for each key press while this is the frontmost key layer; true when the layer
    // answered the key itself, and its text inputs do not get it.
    virtual bool keyLayerKeyPressed(const QKeyEvent& event) { return false; }

    // Hooks for subclasses.
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}

    // QGraphicsItem
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Drawn (presentation) state, driven by animations.
    QPointF presentationCenter() const { return m_shown.center; }
    QRectF presentationBounds() const { return m_shown.bounds; }
    QTransform presentationTransform() const { return m_shown.transform; }
    qreal presentationAlpha() const { return m_shown.alpha; }

signals:
    void frameChanged();

protected:
    void resizeSubviewsWithOldSize(const QSizeF& oldSize);
    // For a subview kept in a place of its own (a header, a background): the one in `slot` leaves
    // its superview and `view` takes the slot; adding `view` is the caller's. False, and nothing
    // changes, when `view` is there already.
    static bool replaceKeptSubview(QPointer<View>& slot, View* view);

private:
    friend class Animation;
    friend class AnimationTransaction;
    struct Shown {
        QPointF center;
        QRectF bounds;
        QTransform transform;
        qreal alpha = 1.0;
        QColor background;
    };
    enum class Property { Center, Bounds, Transform, Alpha, Background };

    void applyShownGeometry();
    void setShown(Property property, const QVariant& value);
    void changeModel(Property property, const QVariant& from, const QVariant& to);
    void restack();
    void attach(View* view, int index);
    void notifyMovedToWindow();
    void autoresize(const QSizeF& oldSuperSize, const QSizeF& newSuperSize);

    QRectF m_bounds;
    QPointF m_center;
    QTransform m_transform;
    qreal m_alpha = 1.0;
    bool m_hidden = false;
    QColor m_backgroundColor;
    bool m_clipsToBounds = false;
    bool m_userInteractionEnabled = true;
    bool m_multipleTouchEnabled = false;
    bool m_keyLayer = false;
    int m_tag = 0;
    Autoresizing m_autoresizing = AutoresizingNone;
    bool m_autoresizesSubviews = true;
    bool m_layoutPending = false;
    QPointer<View> m_superview;
    QList<View*> m_subviews;
    Shown m_shown;
};

}  // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::View::Autoresizing)

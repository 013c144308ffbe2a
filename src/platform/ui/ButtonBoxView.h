// ButtonBoxView: what alert views and action sheets have in common, a box of titled buttons
// shown over a dimming layer on top of the window's view.
//
// A tap on a button calls clickedButton, then willDismiss, then didDismiss once the box and its
// layer are gone; subclasses pass each step on to their delegate, which may delete the box at any
// step. A box shown without a QObject parent lives with its dimming layer and is deleted after
// its didDismiss; give it a parent to keep it.
// The box is a key layer (View::setKeyLayer): while it shows, no key reaches the screen beneath.
#pragma once

#include <QPointer>
#include <QStringList>
#include <functional>

#include "platform/ui/AlertButton.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

namespace platform {

class Window;

class ButtonBoxView : public View {
    Q_OBJECT
public:
    ~ButtonBoxView() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);

    int addButtonWithTitle(const QString& title);
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    // An empty text for an index out of range.
    QString buttonTitleAtIndex(int index) const { return m_buttonTitles.value(index); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    void setCancelButtonIndex(int index);

    // True from showing until the box is gone. (Hides QGraphicsItem::isVisible on purpose.)
    bool isVisible() const { return m_visible; }
    // Dismisses without a click (no clicked callback); the will/did-dismiss callbacks come.
    void dismissWithClickedButtonIndexAnimated(int buttonIndex, bool animated);
    // The dimming layer under the box while shown.
    View* dimmingView() const { return m_dim.data(); }

protected:
    // One animation of the box; the dimming layer fades along with it.
    struct Motion {
        double seconds;
        Animation::Curve curve;
        std::function<void()> changes;
    };

    ButtonBoxView(const QRectF& frame, const QString& title, QObject* parent);

    // The steps of showing and answering, for the subclass to tell its delegate.
    virtual void willPresent() = 0;
    virtual void didPresent() = 0;
    virtual void clickedButton(int buttonIndex) = 0;
    virtual void willDismiss(int buttonIndex) = 0;
    virtual void didDismiss(int buttonIndex) = 0;
    // How the box leaves the screen from where it rests.
    virtual Motion dismissal() = 0;
    // Makes the labels and buttons again after the title or the buttons changed.
    virtual void rebuild() = 0;

    // For constructors: the titles by index, without rebuilding.
    void setButtonTitles(const QStringList& titles, int cancelIndex);
    // False, with a log line naming `which` index, when `index` is neither -1 nor a button's.
    bool acceptsButtonIndex(int index, const char* which) const;
    // The first button index that is neither the cancel button's nor `skipped`; -1 when none.
    int firstButtonIndexBesides(int skipped) const;
    // The button indexes top to bottom when stacked: in order, the cancel button last.
    QList<int> stackOrder() const;

    // Building blocks for rebuild, which starts with clearParts.
    void clearParts();
    // A centred, word-wrapped label with a shadow, `width` wide at `topLeft` and as tall as its
    // text; returns that height.
    qreal addLabel(const QString& text, const QFont& font, const QColor& color,
                   const QColor& shadowColor, const QPointF& topLeft, qreal width);
    void addButton(int buttonIndex, AlertButton::Look look, const QRectF& frame);

    // Showing: after willPresent, puts a new dimming layer of `dimColor` and the box on top of
    // `window`'s view; false when the box was deleted meanwhile. The caller places the box where
    // it starts, then brings it to rest with animateIn (didPresent follows).
    bool present(Window* window, const QColor& dimColor);
    void animateIn(const Motion& motion);
    // A tap on the button, or a key that stands for it; nothing once the box is dismissing.
    void buttonTapped(int buttonIndex);

private:
    void finishDismissal(int buttonIndex);

    QString m_title;
    QStringList m_buttonTitles;
    int m_cancelIndex = -1;
    bool m_visible = false;
    bool m_dismissing = false;
    bool m_releaseWhenDismissed = false;
    QPointer<View> m_dim;
    QList<QPointer<View>> m_parts;  // labels and buttons, remade on changes
};

}  // namespace platform

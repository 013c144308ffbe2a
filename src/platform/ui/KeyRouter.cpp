#include "platform/ui/KeyRouter.h"

#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "platform/ui/Keyboard.h"
#include "platform/ui/TextInputResponder.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// The key layers the window has drawn since they were last shown (main thread only). Never
// destroyed: views going at exit, after the statics, still leave it.
QSet<const View*>& drawnLayers() {
    static auto* drawn = new QSet<const View*>;
    return *drawn;
}

// Undrawn key layers a key was kept from, until their window draws its next frame.
QSet<const View*>& layersAwaitingFrame() {
    static auto* awaiting = new QSet<const View*>;
    return *awaiting;
}

// Whether `view` and the views holding it are drawn as they are meant to rest, no animation moving
// or fading any of them: a sheet still sliding in, or an alert fading in, is yet to be seen.
bool drawnAsMeant(const View* view) {
    for (; view; view = view->superview()) {
        if (view->presentationCenter() != view->center() ||
            view->presentationBounds() != view->bounds() ||
            view->presentationTransform() != view->viewTransform() ||
            view->presentationAlpha() != view->alpha()) {
            return false;
        }
    }
    return true;
}

// Front to back: a view's subviews, the frontmost first and each with its own subviews, lie above
// the view itself.
View* frontmostLayerIn(View* view) {
    if (view->isHidden()) {
        return nullptr;
    }
    const QList<View*>& subviews = view->subviews();
    for (auto it = subviews.crbegin(); it != subviews.crend(); ++it) {
        if (View* layer = frontmostLayerIn(*it)) {
            return layer;
        }
    }
    return view->isKeyLayer() ? view : nullptr;
}

// The inputs a tap could reach, by the rules of hit testing: no hidden, transparent or
// untouchable view on the way.
void collectStops(View* view, QList<TextInputResponder*>& stops) {
    if (view->isHidden() || view->alpha() < 0.01 || !view->isUserInteractionEnabled()) {
        return;
    }
    if (auto* input = dynamic_cast<TextInputResponder*>(view); input && input->canBeginEditing()) {
        stops.append(input);
    }
    for (View* subview : view->subviews()) {
        collectStops(subview, stops);
    }
}

// Whether the screen holding `input` takes touches by those rules: a screen that takes none (a form
// while it sends) takes no keys either. The input itself is not asked: a field may be one that only
// hears the keys, unseen and untouchable (a passcode pad's).
bool screenTakesTouches(const View* input) {
    for (const View* view = input->superview(); view; view = view->superview()) {
        if (view->isHidden() || view->alpha() < 0.01 || !view->isUserInteractionEnabled()) {
            return false;
        }
    }
    return true;
}

bool isTabKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) &&
           !(event.modifiers() & chords);
}

// The widget holding the keyboard within a widget hosted in `layer` (a web page), when no text
// input of ours edits: clicked into, such a page has the scene's focus of its own.
QWidget* hostedFocusWidget(const Window& window, const View* layer) {
    if (Keyboard::shared().firstResponder() || !window.scene()) {
        return nullptr;
    }
    auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(window.scene()->focusItem());
    if (!proxy || !proxy->widget() || !layer->isAncestorOf(proxy)) {
        return nullptr;
    }
    QWidget* focus = proxy->widget()->focusWidget();
    return focus ? focus : proxy->widget();
}

bool isAnsweringKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter ||
           event.key() == Qt::Key_Escape;
}

// The multi-line text view a held Return may go on typing new lines into: the one that took the
// press that began the hold as a new line. Main thread only.
QPointer<const View>& returnTypingInto() {
    static QPointer<const View> view;
    return view;
}

// Whether a press the scene gets now reaches a multi-line text view as a new line: it edits, lies
// in the screen in front and that screen takes touches.
bool reachesMultiLineText(const View* layer, const View* root) {
    const View* responder = Keyboard::shared().firstResponder();
    return dynamic_cast<const TextView*>(responder) && screenTakesTouches(responder) &&
           (layer == root || responder->isDescendantOfView(layer));
}

// The last key released (its key and when), main thread only.
struct Release {
    int key = 0;
    quint64 timestamp = 0;
};
Release& lastRelease() {
    static Release release;
    return release;
}

// Whether the press repeats a held key: marked so, or at the very moment (a moment the desktop
// gave) the same key was released, which is how the X server sends a repeat when the toolkit
// could not tell it from a new press.
bool isRepeat(const QKeyEvent& event) {
    return event.isAutoRepeat() || (event.timestamp() != 0 && lastRelease().key == event.key() &&
                                    lastRelease().timestamp == event.timestamp());
}

// A key held down repeats. A repeated Return, Enter or Escape answers nothing: no alert, sheet,
// menu or field's return is answered twice by one press, however long the key is held. Only a
// multi-line text view that took the first Return as a new line takes the repeats as new lines.
bool swallowsRepeat(const Window& window, const QKeyEvent& event) {
    if (!isAnsweringKey(event) || !isRepeat(event)) {
        return false;
    }
    const View* responder = Keyboard::shared().firstResponder();
    return event.key() == Qt::Key_Escape || !responder || returnTypingInto() != responder ||
           !reachesMultiLineText(KeyRouter::frontLayer(window), window.windowView());
}

struct Answers {
    std::function<void()> escape;
    std::function<void()> enter;
};

// The layers' answers by layer; an entry goes when its layer is destroyed.
QHash<const View*, Answers>& answersOfLayers() {
    static QHash<const View*, Answers> answers;
    return answers;
}

bool answer(const View* layer, const QKeyEvent& event) {
    const auto found = answersOfLayers().constFind(layer);
    if (found == answersOfLayers().cend()) {
        return false;
    }
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    // A copy: the answer may delete the layer, and its entry with it.
    const std::function<void()> given = event.key() == Qt::Key_Escape ? found->escape
                                        : enter                       ? found->enter
                                                                      : std::function<void()>();
    if (!given) {
        return false;
    }
    given();
    return true;
}

}  // namespace

void KeyRouter::setAnswers(View* layer, std::function<void()> escape, std::function<void()> enter) {
    if (!layer) {
        return;
    }
    if (!answersOfLayers().contains(layer)) {
        QObject::connect(layer, &QObject::destroyed, [layer] { answersOfLayers().remove(layer); });
    }
    answersOfLayers().insert(layer, {std::move(escape), std::move(enter)});
}

void KeyRouter::setScreenEscape(View* screen, std::function<void()> escape) {
    // The layer each screen's Escape was given to, so that it is taken back from that layer even
    // once the screen has left it. Never destroyed, as the sets above.
    static auto* given = new QHash<const View*, QPointer<View>>;
    if (!screen) {
        return;
    }
    const auto found = given->constFind(screen);
    if (found == given->cend()) {
        QObject::connect(screen, &QObject::destroyed, [screen] { given->remove(screen); });
    } else if (View* layer = found->data()) {
        setAnswers(layer, {}, {});
    }
    given->insert(screen, nullptr);
    if (!escape) {
        return;
    }
    for (View* holder = screen; holder != nullptr; holder = holder->superview()) {
        if (holder->isKeyLayer()) {
            given->insert(screen, holder);
            setAnswers(holder, std::move(escape), {});
            return;
        }
    }
}

View* KeyRouter::frontLayer(const Window& window) {
    View* root = window.windowView();
    View* layer = frontmostLayerIn(root);
    return layer ? layer : root;
}

QList<TextInputResponder*> KeyRouter::tabStops(View* layer) {
    QList<TextInputResponder*> stops;
    if (!layer) {
        return stops;
    }
    collectStops(layer, stops);
    auto place = [](TextInputResponder* input) {
        const View* view = input->responderView();
        return view->convertRectToView(view->bounds(), nullptr).topLeft();
    };
    std::stable_sort(
        stops.begin(), stops.end(), [&place](TextInputResponder* a, TextInputResponder* b) {
            const QPointF first = place(a);
            const QPointF second = place(b);
            return first.y() < second.y() || (first.y() == second.y() && first.x() < second.x());
        });
    return stops;
}

bool KeyRouter::moveFocus(const Window& window, Direction direction) {
    View* layer = frontLayer(window);
    // Views, not inputs: a delegate asked on the way may delete any of them.
    QList<QPointer<View>> stops;
    for (TextInputResponder* input : tabStops(layer)) {
        stops.append(input->responderView());
    }
    const int count = int(stops.size());
    if (count == 0) {
        return false;
    }
    View* current = Keyboard::shared().firstResponder();
    int at = -1;
    for (int i = 0; i < count; ++i) {
        if (stops[i] == current) {
            at = i;
        }
    }
    const bool forward = direction == Direction::Forward;
    const int step = forward ? 1 : count - 1;
    int index = at >= 0 ? at : (forward ? count - 1 : 0);
    const int others = at >= 0 ? count - 1 : count;
    for (int tried = 0; tried < others; ++tried) {
        index = (index + step) % count;
        auto* input = dynamic_cast<TextInputResponder*>(stops[index].data());
        if (input && input->becomeFirstResponder()) {
            return true;
        }
        // A delegate that answered with a screen of its own (an alert) ends the walk there.
        if (frontLayer(window) != layer) {
            return false;
        }
    }
    return false;
}

void KeyRouter::viewDrawn(const View* view) {
    for (const View* holder = view; holder; holder = holder->superview()) {
        if (holder->isKeyLayer()) {
            drawnLayers().insert(holder);
        }
    }
}

void KeyRouter::windowDrew(const Window& window) {
    for (auto it = layersAwaitingFrame().begin(); it != layersAwaitingFrame().end();) {
        if ((*it)->window() == &window && drawnAsMeant(*it)) {
            drawnLayers().insert(*it);
            it = layersAwaitingFrame().erase(it);
        } else {
            ++it;
        }
    }
}

void KeyRouter::layerHidden(const View* view) {
    drawnLayers().remove(view);
    layersAwaitingFrame().remove(view);
}

bool KeyRouter::keyPressed(const Window& window, const QKeyEvent& event) {
    if (QWidget* hosted = hostedFocusWidget(window, frontLayer(window))) {
        // Every key is the page's. Tab too walks the page's own fields, so it goes straight to
        // the widget: the scene would take it to move its focus among items.
        if (isTabKey(event)) {
            const std::unique_ptr<QEvent> copy(event.clone());
            QCoreApplication::sendEvent(hosted, copy.get());
            return true;
        }
        return false;
    }
    if (swallowsRepeat(window, event)) {
        return true;
    }
    const bool dealt = route(window, event);
    if (isAnsweringKey(event) && !isRepeat(event)) {
        const bool typed = !dealt && event.key() != Qt::Key_Escape &&
                           reachesMultiLineText(frontLayer(window), window.windowView());
        returnTypingInto() = typed ? Keyboard::shared().firstResponder() : nullptr;
    }
    return dealt;
}

void KeyRouter::keyReleased(const QKeyEvent& event) {
    lastRelease() = {event.key(), event.timestamp()};
}

bool KeyRouter::route(const Window& window, const QKeyEvent& event) {
    View* layer = frontLayer(window);
    // What the user has not seen takes no key: an alert put up within a frame of a key press is
    // not answered by the next press before it is drawn. A layer of which nothing can be drawn
    // (outside the window, clipped away, transparent, empty) takes keys after the next frame
    // that shows it at rest.
    if (layer->isKeyLayer() && !drawnLayers().contains(layer)) {
        layersAwaitingFrame().insert(layer);
        window.viewport()->update();
        return true;
    }
    if (isTabKey(event)) {
        const bool backward =
            event.key() == Qt::Key_Backtab || event.modifiers().testFlag(Qt::ShiftModifier);
        moveFocus(window, backward ? Direction::Backward : Direction::Forward);
        return true;
    }
    if (layer->isKeyLayer() && (layer->keyLayerKeyPressed(event) || answer(layer, event))) {
        return true;
    }
    const View* responder = Keyboard::shared().firstResponder();
    if (responder && !screenTakesTouches(responder)) {
        return true;
    }
    if (layer == window.windowView()) {
        return false;
    }
    return !responder || !responder->isDescendantOfView(layer);
}

}  // namespace platform

/*
 * Sends synthetic key events straight to a window after making its scene active, and reads the
 * caret back from a grab. pressKey is the path for a single key, and typeText and the tab helpers
 * are built on it. holdKey sends its own press, its repeat pairs and its release, with timestamps
 * like the desktop's. drawnIn crops the grab to a view in pixels, and caretPixelsDrawnIn counts
 * the caret-blue pixels in that crop.
 */
#include "support/KeyboardHelpers.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QKeyEvent>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/UiHelpers.h"

namespace testsupport {
namespace {

// The offscreen platform may not have activated the window yet; an inactive scene gives
// nothing focus.
void activate(platform::Window* window) {
    // The activation event is sent only when the window has a scene that is not yet active, and it
    // goes to the viewport.
    if (window->scene() && !window->scene()->isActive()) {
        QEvent event(QEvent::WindowActivate);
        QApplication::sendEvent(window->viewport(), &event);
    }
}

}  // namespace

void pressKey(platform::Window* window, int key, Qt::KeyboardModifiers modifiers,
              const QString& text) {
    // A null window sends nothing.
    if (!window) {
        return;
    }
    activate(window);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(window, &press);
    // Each press is followed by its release, so no key stays down between calls.
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(window, &release);
}

void holdKey(platform::Window* window, int key, int repeats, const QString& text, Repeats sent) {
    if (!window) {
        return;
    }
    activate(window);
    // Marked repeats carry the auto-repeat flag and a zero timestamp; unmarked repeats carry no
    // flag, and the release and press of one repeat share a timestamp.
    const bool marked = sent == Repeats::Marked;
    // Moments in milliseconds, as the desktop gives them; marked events carry none.
    quint64 moment = 1000;
    auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, key, Qt::NoModifier, text, repeat && marked);
        event.setTimestamp(marked ? 0 : moment);
        QApplication::sendEvent(window, &event);
    };
    send(QEvent::KeyPress, false);
    moment += 500;  // the repeat delay
    // With three repeats, the press is at 1000, the repeat pairs at 1500, 1540 and 1580, and the
    // final release at 1630.
    for (int i = 0; i < repeats; ++i, moment += 40) {
        settle();
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    moment += 10;
    send(QEvent::KeyRelease, false);
}

void typeText(platform::Window* window, const QString& text) {
    for (uint codePoint : text.toUcs4()) {
        // A newline becomes Return, carrying "\r" as its text.
        if (codePoint == '\n') {
            pressKey(window, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            continue;
        }
        // The event text is the single code point. ASCII uses the uppercase character as its key
        // code and everything else uses Key_unknown, so 'a' gives Key_A with the text "a".
        const QString typed = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1);
        const int key =
            codePoint < 128 ? int(QChar(codePoint).toUpper().unicode()) : Qt::Key_unknown;
        pressKey(window, key, Qt::NoModifier, typed);
    }
}

void pressTab(platform::Window* window) {
    pressKey(window, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
}

void pressShiftTab(platform::Window* window) {
    // No text is sent, because Backtab types nothing.
    pressKey(window, Qt::Key_Backtab, Qt::ShiftModifier);
}

QImage drawnIn(platform::Window* window, const platform::View* view) {
    const QImage drawn = window->grab().toImage();
    const QRectF rect = view->convertRectToView(view->bounds(), nullptr);
    const qreal scale = window->scale();
    // The view's bounds, scaled to pixels and rounded outward, select the crop.
    return drawn.copy(QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect());
}

int caretPixelsDrawnIn(platform::Window* window, const platform::View* view) {
    // The caret is drawn in one blue, (66, 107, 242); its edges blend with the field.
    const QImage drawn = drawnIn(window, view);
    int caret = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            // Each channel must be within 23 of the caret blue, the same tolerance the baseline
            // checks use.
            if (std::abs(c.red() - 66) < 24 && std::abs(c.green() - 107) < 24 &&
                std::abs(c.blue() - 242) < 24) {
                ++caret;
            }
        }
    }
    return caret;
}

}  // namespace testsupport

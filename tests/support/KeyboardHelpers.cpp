#include "support/KeyboardHelpers.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QKeyEvent>

#include "platform/ui/Window.h"

namespace testsupport {
namespace {

// The offscreen platform may not have activated the window yet; an inactive scene gives
// nothing focus.
void activate(platform::Window* window) {
    if (window->scene() && !window->scene()->isActive()) {
        QEvent event(QEvent::WindowActivate);
        QApplication::sendEvent(window->viewport(), &event);
    }
}

}  // namespace

void pressKey(platform::Window* window, int key, Qt::KeyboardModifiers modifiers,
              const QString& text) {
    if (!window) {
        return;
    }
    activate(window);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(window, &release);
}

void typeText(platform::Window* window, const QString& text) {
    for (uint codePoint : text.toUcs4()) {
        if (codePoint == '\n') {
            pressKey(window, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            continue;
        }
        const QString typed = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1);
        const int key =
            codePoint < 128 ? int(QChar(codePoint).toUpper().unicode()) : Qt::Key_unknown;
        pressKey(window, key, Qt::NoModifier, typed);
    }
}

}  // namespace testsupport

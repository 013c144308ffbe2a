/*
 * Tracks the one text input that edits and posts the keyboard's show and hide notices around focus
 * changes. takeFocus asks the current responder to resign while m_switching is set, so that
 * responder's releaseFocus skips the hide notices. It then records the new responder and its view,
 * runs beginEditing and posts the show notices. While a responder holds focus, the event filter on
 * its view's scene gives that view scene focus back on the first key.
 */
#include "platform/ui/Keyboard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsScene>
#include <QScopedValueRollback>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/View.h"

namespace platform {

// Qt filters a watched object's events only when the filter lives in that object's thread, so the
// tracker joins the application's thread; if it is made before any application exists, it stays on
// the creating thread.
Keyboard::Keyboard() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        moveToThread(app->thread());
    }
}

Keyboard& Keyboard::shared() {
    static Keyboard* const instance = new Keyboard;
    return *instance;
}

View* Keyboard::firstResponder() const {
    return m_responder ? m_view.data() : nullptr;
}

bool Keyboard::isFirstResponder(const Responder* responder) const {
    return responder && responder == m_responder && m_view;
}

bool Keyboard::takeFocus(Responder* responder, const std::function<void()>& beginEditing) {
    if (!responder) {
        return false;
    }
    // A responder whose view was destroyed is dropped without being asked to resign.
    if (m_responder && !m_view) {
        m_responder = nullptr;  // its view is gone
    }
    // When the same responder takes focus again, no resign happens and the show notices are posted
    // again.
    if (m_responder && m_responder != responder) {
        // m_switching is true only during this resign, so the old responder's releaseFocus posts
        // no hide notices; on refusal the rollback clears it and the old responder keeps focus.
        QScopedValueRollback<bool> switching(m_switching, true);
        if (!m_responder->resignFocus(false)) {
            return false;
        }
        m_responder = nullptr;
    }
    m_responder = responder;
    m_view = responder->responderView();
    if (beginEditing) {
        beginEditing();
    }
    // beginEditing may have given the focus up or passed it on; the scene watch and show notices
    // follow only when this responder still holds it.
    if (m_responder == responder) {
        watchScene(m_view ? m_view->scene() : nullptr);
        post(kWillShowNotification, true);
        post(kDidShowNotification, true);
    }
    return true;
}

void Keyboard::releaseFocus(Responder* responder) {
    // A release from a null input or from one that is not the first responder changes nothing.
    if (!responder || responder != m_responder) {
        return;
    }
    m_responder = nullptr;
    m_view = nullptr;
    watchScene(nullptr);
    if (!m_switching) {
        post(kWillHideNotification, false);
        post(kDidHideNotification, false);
    }
}

void Keyboard::forget(Responder* responder) {
    releaseFocus(responder);
}

bool Keyboard::endEditing(View* root, bool force) {
    Keyboard& keyboard = shared();
    View* editing = keyboard.firstResponder();
    // Nothing editing, or editing outside root, already counts as success.
    if (!editing || !root || !editing->isDescendantOfView(root)) {
        return true;
    }
    return keyboard.m_responder->resignFocus(force);
}

void Keyboard::watchScene(QGraphicsScene* scene) {
    if (scene == m_scene) {
        return;
    }
    if (m_scene) {
        m_scene->removeEventFilter(this);
    }
    m_scene = scene;
    if (scene) {
        scene->installEventFilter(this);
    }
}

bool Keyboard::eventFilter(QObject* watched, QEvent* event) {
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    View* view = firstResponder();
    // Only key events sent to the watched scene restore focus, and the filter returns false so the
    // key still reaches the scene.
    if (key && view && watched == m_scene && m_scene->focusItem() != view) {
        view->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

void Keyboard::post(const char* name, bool shown) {
    const QVariantMap info{
        {QString::fromLatin1(kFrameEndUserInfoKey), shown ? shownFrame() : hiddenFrame()},
        {QString::fromLatin1(kAnimationDurationUserInfoKey), kAnimationDuration},
    };
    NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name), nullptr,
                                                             info);
}

}  // namespace platform

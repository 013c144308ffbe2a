// Keyboard: the phone's on-screen keyboard as far as screens notice it: which text input is the
// first responder, and the notices the keyboard posts when it comes and goes.
//
// One text input edits at a time. When one gains focus while none had it, the default
// notification centre hears KeyboardWillShowNotification then KeyboardDidShowNotification;
// when the last one gives it up, KeyboardWillHideNotification then KeyboardDidHideNotification.
// Moving focus from one input to another posts the two show notices again and no hide notices,
// as the phone does. Each notice is posted at once (the keyboard is not drawn); its userInfo
// holds "KeyboardFrameEnd" (QRectF in window points) and "KeyboardAnimationDuration" (0.3).
//
// Keys reach the focused input through the window's scene focus. A scene gives focus only while
// its window is active, so an input that became first responder before that gets the focus back
// when the first key arrives. Nothing here draws a keyboard.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <functional>

class QGraphicsScene;

namespace platform {

class View;

// Stored by text inputs for the owner's use; the desktop keyboard ignores them.
enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
};
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done };

class Keyboard : public QObject {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 216;
    static constexpr double kAnimationDuration = 0.3;
    static constexpr const char* kWillShowNotification = "KeyboardWillShowNotification";
    static constexpr const char* kDidShowNotification = "KeyboardDidShowNotification";
    static constexpr const char* kWillHideNotification = "KeyboardWillHideNotification";
    static constexpr const char* kDidHideNotification = "KeyboardDidHideNotification";
    static constexpr const char* kFrameEndUserInfoKey = "KeyboardFrameEnd";
    static constexpr const char* kAnimationDurationUserInfoKey = "KeyboardAnimationDuration";

    // What a text input offers the tracker.
    class Responder {
    public:
        virtual ~Responder() = default;
        virtual View* responderView() = 0;
        // Ends editing; unless `force`, the input's delegate may refuse (false).
        virtual bool resignFocus(bool force) = 0;
    };

    static Keyboard& shared();

    View* firstResponder() const;
    bool isFirstResponder(const Responder* responder) const;
    bool isShown() const { return firstResponder() != nullptr; }
    // Where the keyboard is (shown) or would slide to (hidden), in window points.
    static QRectF shownFrame() { return QRectF(0, 480 - kHeight, 320, kHeight); }
    static QRectF hiddenFrame() { return QRectF(0, 480, 320, kHeight); }

    // Makes `responder` the first responder: the current one is asked to resign first (false
    // when it refuses). `beginEditing` runs once the focus moved, before the show notices.
    bool takeFocus(Responder* responder, const std::function<void()>& beginEditing);
    // The responder ended its editing; posts the hide notices unless focus is moving on.
    void releaseFocus(Responder* responder);
    // For an input's destructor: forget it without asking anything.
    void forget(Responder* responder);

    // Resigns the first responder when it lies within `root` (forced: it cannot refuse). True
    // when no input within root edits any more.
    static bool endEditing(View* root, bool force);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Keyboard();
    void post(const char* name, bool shown);
    void watchScene(QGraphicsScene* scene);

    Responder* m_responder = nullptr;
    QPointer<View> m_view;
    QPointer<QGraphicsScene> m_scene;
    bool m_switching = false;
};

}  // namespace platform

// PstActivityIndicator: the application's one activity display, a dark rounded square in the
// middle of the key window with a spinner and a short message while work goes on, or a large
// check mark and a message when it is done. While work goes on a transparent blocking view over
// the whole key window (whatever its size, PstActivityCover) swallows every touch to the screens
// beneath, save those on the way out the caller left open (a form's bar, whose Cancel gives the
// work up).
//
// Callers never make it: they ask currentIndicator() and call displayActivity, displayCompleted
// or hide. A completed display fades away by itself 0.6 s later; each new show cancels that
// pending hide, and a show during the fade-out turns it back. When a fade-out ends the display
// leaves its window and the next currentIndicator() builds a fresh one.
//
// The phone window here never rotates, so the display always stands upright. Only creation is
// guarded against other threads; everything else runs on the main thread.
#pragma once

#include <QPointer>
#include <QTimer>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "shell/widgets/PstActivityCover.h"
#include "shell/widgets/RoundedRectView.h"

class PstActivityIndicator : public RoundedRectView {
    Q_OBJECT
public:
    static constexpr int kTag = 9000;
    static constexpr qreal kSide = 160;
    static constexpr double kShowSeconds = 0.3;
    static constexpr double kPersistSeconds = 0.1;
    static constexpr double kHideSeconds = 0.4;
    static constexpr int kHideDelayMs = 600;
    static inline const QString kCheckMark = QStringLiteral("\u2713");

    // The shared display, made (transparent, outside any window) when there is none.
    static PstActivityIndicator* currentIndicator();
    // The shared display when one exists, else nullptr (makes nothing).
    static PstActivityIndicator* existingIndicator();

    // Progress: spinner and message, touches blocked.
    void displayActivity(const QString& message);
    // Progress as displayActivity, but touches on `wayOut` (a view of the screen beneath) still
    // reach it, so the user can give the work up; nullptr blocks every touch. The way out holds
    // until the next display.
    void displayActivityLeavingOpen(const QString& message, platform::View* wayOut);
    // Completion: check mark and message, then the display hides itself.
    void displayCompleted(const QString& message);
    // Unblocks the screen and fades the display out.
    void hide();
    // How long a completed display stays (kHideDelayMs unless set; tests lengthen it so a slow
    // run cannot pass the automatic hide while it looks at the display).
    void setHideDelayMs(int msec) { m_hideTimer.setInterval(msec); }

    void show();
    void showModalView();
    void persist();
    void hideAfterDelay();
    // The end of a fade-out.
    void hidden();
    void setCenterMessage(const QString& message);
    void setSubMessage(const QString& message);
    void showSpinner();
    // Upright: the phone window has no other orientation.
    void setProperRotation(bool animated);

    platform::Label* centerMessageLabel() const { return m_centerMessageLabel; }
    platform::Label* subMessageLabel() const { return m_subMessageLabel; }
    platform::ActivityIndicatorView* spinner() const { return m_spinner; }
    platform::View* modalView() const { return m_modalView; }
    bool isHidePending() const { return m_hideTimer.isActive(); }

private:
    explicit PstActivityIndicator(const QRectF& frame);
    // The key window's own view, or nullptr without a key window.
    static platform::View* keyWindowView();
    bool isInKeyWindow() const;
    void addModalView(platform::View* host);
    void fadeTo(qreal alpha, double seconds);

    QPointer<platform::Label> m_centerMessageLabel;
    QPointer<platform::Label> m_subMessageLabel;
    QPointer<platform::ActivityIndicatorView> m_spinner;
    QPointer<PstActivityCover> m_modalView;
    // What the blocking view leaves open to touches.
    QPointer<platform::View> m_wayOut;
    QTimer m_hideTimer;
};

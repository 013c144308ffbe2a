// PubLoadingView: the application's single progress overlay. It covers the application frame of
// the key window above every screen (the platform has one window, so the overlay is a view on
// top of the window's view rather than a window at alert level) and shows a short message in a
// dark rounded box, in one of three modes: with a spinner, with a spinner and a progress bar, or
// with an OK button that holds the caller until it is pressed (and, as a covering view, the keys:
// Return and Escape press it, platform::CoveringView).
//
// Progress comes from two user-defaults floats that the worker writes: "PROGRESS_MAX_VALUE" and
// "PROGRESS_CUR_VALUE"; the bar shows current / maximum (0 when the maximum is 0).
//
// The OK mode's wait ends when OK is pressed, when the overlay is dismissed or given a new
// message, or when its window goes: no caller is left waiting behind a button that is gone.
// Without a key window nothing is shown and the OK mode returns at once (logged).
// Main thread only.
#pragma once

#include <QPointer>
#include <QTimer>
#include <memory>

#include "platform/ui/View.h"

namespace platform {
class ActivityIndicatorView;
class Button;
class Label;
class NestedWait;
class ProgressView;
class Window;
}  // namespace platform

class RoundedRectView;

class PubLoadingView : public platform::View {
    Q_OBJECT
public:
    static constexpr QLatin1String kProgressMaxValueKey{"PROGRESS_MAX_VALUE"};
    static constexpr QLatin1String kProgressCurValueKey{"PROGRESS_CUR_VALUE"};
    static constexpr int kProgressRefreshMs = 200;

    // The single overlay, made on first call. It lives until the application object goes.
    static PubLoadingView& sharedPubLoadingView();

    void showMessageWithIndicator(const QString& message);
    // Resets both progress values and refreshes the bar every 0.2 seconds from then on.
    void showMessageWithProgressBar(const QString& message);
    // Returns only after OK was pressed (or the wait was ended as above); the overlay then turns
    // transparent and lets touches through.
    void showMessageWithDoneButton(const QString& message);
    // Hides the overlay; it takes no message.
    void dismissLoadingViewWithMessage();

    // What each tick of the progress timer does: the bar follows the two user-defaults values.
    void refreshProgress();
    // True while an OK-mode call waits for its button.
    bool isWaitingForDone() const { return m_currentLoop != nullptr; }

    // The parts, each made on first need (null before).
    platform::Label* loadingLabel() const { return m_loadingLabel; }
    RoundedRectView* roundRectView() const { return m_roundRectView; }
    platform::ActivityIndicatorView* actView() const { return m_actView; }
    platform::Button* doneButton() const { return m_doneButton; }
    platform::ProgressView* playProgressView() const { return m_playProgressView; }
    QTimer* progressTimer() { return &m_progressTimer; }

    PubLoadingView(const PubLoadingView&) = delete;
    PubLoadingView& operator=(const PubLoadingView&) = delete;

private:
    enum class Mode { Indicator, Progress, Done };

    explicit PubLoadingView(QObject* parent);
    // Puts the overlay on top of the key window at full opacity with the label set; false
    // (logged) when there is no key window.
    bool prepare(const QString& message);
    void attachTo(platform::Window* window);
    void removeParts(Mode mode);
    // (lw, lh): the message's size wrapped at 200 points, plus the label's margins.
    QSizeF labelSize(const QString& message) const;
    void layoutIndicator(const QRectF& label, qreal boxExtraHeight);
    void ensureSpinner();
    void doneTapped();
    void endDoneWait();

    platform::Label* m_loadingLabel = nullptr;
    RoundedRectView* m_roundRectView = nullptr;
    platform::ActivityIndicatorView* m_actView = nullptr;
    platform::Button* m_doneButton = nullptr;
    platform::ProgressView* m_playProgressView = nullptr;
    QTimer m_progressTimer;
    // Shared with the waiting call, so ending the wait never outlives it.
    std::shared_ptr<platform::NestedWait> m_currentLoop;
    QPointer<platform::Window> m_host;
};

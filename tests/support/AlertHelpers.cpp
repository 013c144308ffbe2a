/*
 * Finds the topmost alert or action sheet in the key window and taps its buttons by index or
 * title, adding a gtest failure when none is shown. The "Later" variants answer asynchronously.
 * pollUntil keeps the attempt, a clock and a deadline in a shared Poll, then retries every 10 ms
 * from timer callbacks, so the test must keep the event loop running for the answer to happen. On
 * timeout it reports a failure and runs the optional callback.
 */
#include "support/AlertHelpers.h"

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertButton.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "support/UiHelpers.h"

namespace testsupport {
namespace {

// Interval between looks while polling.
constexpr int kPollMs = 10;

template <typename T>
T* topmostShown() {
    platform::Window* window = platform::Window::keyWindow();
    if (!window) {
        return nullptr;
    }
    const QList<T*> found = findViewsOfType<T>(window->windowView());
    // Walks the found list from its end, so the last qualifying match wins.
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        // A shown one that is not on its way out still has its dimming layer.
        if ((*it)->isVisible() && (*it)->dimmingView() && (*it)->alpha() > 0) {
            return *it;
        }
    }
    return nullptr;
}

// A missing owner and a missing button each add their own failure and return false.
bool tapButton(platform::View* owner, int buttonIndex, const char* what) {
    if (!owner) {
        ADD_FAILURE() << "no " << what << " is shown";
        return false;
    }
    platform::AlertButton* button = alertButtonAtIndex(owner, buttonIndex);
    if (!button) {
        ADD_FAILURE() << "the " << what << " has no button " << buttonIndex;
        return false;
    }
    tap(button);
    return true;
}

// Returns -1 when nothing matches; tapButton then reports that there is no button -1.
int indexOfTitle(platform::View* owner, const QString& title) {
    if (!owner) {
        return -1;
    }
    for (platform::AlertButton* button : findViewsOfType<platform::AlertButton>(owner)) {
        if (button->title() == title) {
            return button->buttonIndex();
        }
    }
    return -1;
}

// Held through a shared_ptr captured by each timer lambda, so it lives until a step returns
// without rescheduling.
struct Poll {
    std::function<bool()> tryAnswer;
    QElapsedTimer clock;
    int timeoutMs = 0;
    QString what;
    std::function<void()> onTimeout;
};

// One look for the alert; schedules the next look until it answered or the time ran out.
void pollStep(const std::shared_ptr<Poll>& poll) {
    if (poll->tryAnswer()) {
        return;
    }
    // Checked after the attempt, so even a timeout of 0 gets one try; the comparison is strict.
    if (poll->clock.elapsed() > poll->timeoutMs) {
        ADD_FAILURE() << "no " << poll->what.toStdString() << " showed up within "
                      << poll->timeoutMs << " ms";
        if (poll->onTimeout) {
            poll->onTimeout();
        }
        return;
    }
    QTimer::singleShot(kPollMs, [poll] { pollStep(poll); });
}

}  // namespace

platform::AlertView* visibleAlert() {
    return topmostShown<platform::AlertView>();
}

platform::ActionSheet* visibleActionSheet() {
    return topmostShown<platform::ActionSheet>();
}

platform::AlertButton* alertButtonAtIndex(platform::View* alertOrSheet, int buttonIndex) {
    if (!alertOrSheet) {
        return nullptr;
    }
    for (platform::AlertButton* button : findViewsOfType<platform::AlertButton>(alertOrSheet)) {
        // Buttons with the right index that are not shown are skipped, so a hidden duplicate
        // cannot be tapped.
        if (button->buttonIndex() == buttonIndex && isShown(button)) {
            return button;
        }
    }
    return nullptr;
}

bool answerAlert(int buttonIndex) {
    return tapButton(visibleAlert(), buttonIndex, "alert");
}

bool answerAlertWithTitle(const QString& title) {
    platform::AlertView* alert = visibleAlert();
    return tapButton(alert, indexOfTitle(alert, title), "alert");
}

bool answerActionSheet(int buttonIndex) {
    return tapButton(visibleActionSheet(), buttonIndex, "action sheet");
}

bool answerActionSheetWithTitle(const QString& title) {
    platform::ActionSheet* sheet = visibleActionSheet();
    return tapButton(sheet, indexOfTitle(sheet, title), "action sheet");
}

void pollUntil(std::function<bool()> step, int timeoutMs, const QString& what,
               std::function<void()> onTimeout) {
    auto poll = std::make_shared<Poll>();
    poll->tryAnswer = std::move(step);
    poll->timeoutMs = timeoutMs;
    poll->what = what;
    poll->onTimeout = std::move(onTimeout);
    poll->clock.start();
    // The first look runs from the event loop, never synchronously inside pollUntil.
    QTimer::singleShot(0, [poll] { pollStep(poll); });
}

void answerAlertLater(int buttonIndex, int timeoutMs) {
    pollUntil(
        [buttonIndex] {
            // Returning false keeps polling. Once the alert is there, answerAlert's result is
            // ignored, because it reports its own failure.
            if (!visibleAlert()) {
                return false;
            }
            answerAlert(buttonIndex);
            return true;
        },
        timeoutMs, QStringLiteral("alert"));
}

void answerActionSheetLater(int buttonIndex, int timeoutMs) {
    pollUntil(
        [buttonIndex] {
            if (!visibleActionSheet()) {
                return false;
            }
            answerActionSheet(buttonIndex);
            return true;
        },
        timeoutMs, QStringLiteral("action sheet"));
}

}  // namespace testsupport

// Finding and answering the alert views and action sheets screens show, by tapping their drawn
// buttons like a user. The "Later" forms answer from the event loop once one shows up, so they
// also work while a blocking question waits in a nested event loop.
#pragma once

#include <QString>
#include <functional>

namespace platform {
class ActionSheet;
class AlertButton;
class AlertView;
class View;
}  // namespace platform

namespace testsupport {

// The topmost alert (sheet) shown in the key window and not yet dismissing, or nullptr.
platform::AlertView* visibleAlert();
platform::ActionSheet* visibleActionSheet();

// The drawn button that stands for `buttonIndex` in an alert or sheet, or nullptr.
platform::AlertButton* alertButtonAtIndex(platform::View* alertOrSheet, int buttonIndex);

// Taps the button with that index or title; false (and a test failure) when there is no
// such alert, sheet or button.
bool answerAlert(int buttonIndex);
bool answerAlertWithTitle(const QString& title);
bool answerActionSheet(int buttonIndex);
bool answerActionSheetWithTitle(const QString& title);

// Calls `step` from the event loop every few milliseconds until it returns true (it found what
// it waits for and acted); a test failure naming `what` when that has not happened within
// `timeoutMs`, after which `onTimeout` runs (to end a question that would otherwise wait forever).
// Waiting for a state instead of a fixed time keeps tests right on a loaded machine.
void pollUntil(std::function<bool()> step, int timeoutMs, const QString& what,
               std::function<void()> onTimeout = {});

// Polls the event loop and answers the next alert (sheet) shown; a test failure when none shows
// up within `timeoutMs`.
void answerAlertLater(int buttonIndex, int timeoutMs = 5000);
void answerActionSheetLater(int buttonIndex, int timeoutMs = 5000);

}  // namespace testsupport

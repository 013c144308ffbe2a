// Filling a sharer's form as a user does: the field is found by the label drawn beside it in the
// window, tapped and typed into with keys, or reached with Tab; the bar's button is tapped by its
// title, or Return sends the form. Each helper
// fails the running test when the form does not show what it needs.
#pragma once

#include <QList>
#include <QString>

namespace platform {
class TextField;
class Window;
}  // namespace platform

namespace sharetest {

// The shown text field in the row of the shown label `label`, or null (the test fails).
platform::TextField* fieldBesideLabel(platform::Window* window, const QString& label);
// Taps the field beside `label`, clears what it holds and types `value`.
void typeIntoField(platform::Window* window, const QString& label, const QString& value);
// Taps the shown bar button titled `title`.
void tapBarButton(platform::Window* window, const QString& title);
struct FormEntry {
    QString label;
    QString value;
};
// Types each entry into the field beside its label, checks that the window then draws something
// in each field (an empty one draws nothing), and taps the bar button titled `send`.
void fillFormAndTap(platform::Window* window, const QList<FormEntry>& entries, const QString& send);
// The login form of the sharers that sign in with an e-mail address: both fields, then "Login".
void fillLoginFormAndTap(platform::Window* window, const QString& email, const QString& password);
// How many dark pixels the window, drawn, shows inside the field: its text or bullets.
int darkPixelsDrawnIn(platform::Window* window, platform::TextField* field);

// The form from the keyboard alone, as a desktop user fills it: the form puts the caret in its
// first field itself; each value is typed where the caret is (checked: in the field beside the
// entry's label, where the typing is then drawn), Tab goes on to the next field and Return after
// the last one sends the form. No field is tapped.
void typeFormWithKeys(platform::Window* window, const QList<FormEntry>& entries);

}  // namespace sharetest

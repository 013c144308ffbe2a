// Finding the controls of a screen that the user cannot see, as the window draws them at a scale:
// every button, text field, switch, slider or other control, and every label with text, that
//   - was made for the screen but is not in its view tree: made with a parent, never added to a
//     view, while the screen that made it shows (a form row left out of the form),
//   - has no size,
//   - lies wholly outside the window or outside a clipping view around it,
//   - is covered by views above it, or draws nothing where it stands (a button whose art is
//     missing, a field with nothing to show): the window is drawn with and without the control,
//     and the two must differ where it stands,
//   - or, for a label, whose text hardly stands out from what is drawn under it (dark text on a
//     dark bar).
//
// Views hidden on purpose (hidden or clear, themselves or an ancestor) are skipped, and so are
// whole panels parked out of sight: a control in a panel that lies outside the window, or under
// one view drawn above it, is parked, not lost. Rows of a scroll view that are scrolled away,
// panels taken out of the tree with their controls, and the controls of screens under the one
// on top are skipped too. A custom
// button that shows nothing of its own is the hit area of what it lies over when it covers most
// of a picture or text drawn under it, or a backdrop when controls or content lie above it. An
// empty field draws only what its form draws around it: it is checked for its place, not drawing.
#pragma once

#include <QList>
#include <QString>

#include <initializer_list>
#include <string>
#include <tuple>

#include "support/TextFit.h"

namespace platform {
class View;
}

namespace testsupport {

struct UnshownControl {
    QString control;  // its class and text, for the failure message
    QString problem;
};

// The controls under `root` (the screen on top, in its window) that do not show, drawn at `scale`.
QList<UnshownControl> unshownControls(platform::View* root, double scale);
std::string describeUnshown(const QList<UnshownControl>& unshown);

// A finding of one screen that is known and waits for its mend; it is left out of the check.
struct KnownUnshown {
    const char* screen;
    const char* problem;  // part of the finding's text
};
QList<UnshownControl> withoutKnown(const QList<UnshownControl>& unshown, const char* screen,
                                   std::initializer_list<KnownUnshown> known);

// Draws the window at the scale, opens the screen and expects every control of it to show.
template <class Fixture>
void expectControlsShown(Fixture& fixture, const std::tuple<SweptScreen<Fixture>, double>& param,
                         std::initializer_list<KnownUnshown> known = {}) {
    const auto& [screen, scale] = param;
    fixture.setScale(scale);
    platform::View* shown = screen.open(fixture);
    ASSERT_NE(shown, nullptr) << screen.name << " did not open";
    const QList<UnshownControl> unshown =
        withoutKnown(unshownControls(shown, scale), screen.name, known);
    EXPECT_TRUE(unshown.isEmpty()) << describeUnshown(unshown);
}

}  // namespace testsupport

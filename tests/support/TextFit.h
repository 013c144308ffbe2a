// Finding text that does not fit its place on a screen, as the user would see it at a window
// scale: every shown label (the titles of buttons, of alert and sheet buttons and of navigation
// bars are labels too) whose text is cut (an ellipsis, words left out), whose glyphs, drawn at
// that scale, reach outside the label or outside a clipping view around it, or that a view drawn
// above it covers. Bar button items and segmented controls draw their own titles: not checked.
//
// Labels whose text colour is clear show nothing and are skipped. Labels in a scroll view that are
// not wholly inside its visible area are skipped: a row half scrolled away is cut on purpose.
// Views are covering when they show something: an image view with a picture, a button or other
// control, a view with a mostly opaque background, another label's text. A label wholly under one
// such view is out of sight (a panel parked behind a bar) and skipped.
#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

namespace platform {
class View;
}

namespace testsupport {

struct TextMisfit {
    QString text;     // the label's whole text
    QString problem;  // what is wrong with it, for the failure message
};

// The misfits among the labels under `root` (itself included), drawn at `scale` pixels a point.
QList<TextMisfit> textMisfits(platform::View* root, double scale);
// One line per misfit, for a test's failure message.
std::string describeMisfits(const QList<TextMisfit>& misfits);

// Where views drawn above `view` in `root`'s tree show something (as counted above: pictures,
// controls, opaque backgrounds, text), in window coordinates.
QList<QRectF> contentAbove(platform::View* root, platform::View* view, double scale = 1.0);

// The window scales screens are checked at: whole, fractional and the default.
inline constexpr double kCheckedScales[] = {1.0, 1.5, 2.0};
// A test-name part for a scale: "Scale1", "Scale1_5".
std::string scaleName(double scale);

// Sweeping a folder's screens: a table of screens, each opened by the folder's fixture (which
// has `setScale`), checked at every scale of kCheckedScales.
//
//   const testsupport::SweptScreen<MyScreens> kScreens[] = {{"Home", [](MyScreens& s) {...}}};
//   class MyTextFit : public MyScreens, public testsupport::Sweep<MyScreens> {};
//   TEST_P(MyTextFit, EveryTextFitsItsPlace) { testsupport::expectTextsFit(*this, GetParam()); }
//   INSTANTIATE_TEST_SUITE_P(Screens, MyTextFit, testsupport::sweepOver(kScreens),
//                            testsupport::SweepName());
template <class Fixture>
struct SweptScreen {
    const char* name;
    // Opens the screen; the view to check (the screen on top), or null when it did not open.
    std::function<platform::View*(Fixture&)> open;
};
template <class Fixture>
using Sweep = ::testing::WithParamInterface<std::tuple<SweptScreen<Fixture>, double>>;

template <class Fixture, size_t N>
auto sweepOver(const SweptScreen<Fixture> (&screens)[N]) {
    return ::testing::Combine(::testing::ValuesIn(screens), ::testing::ValuesIn(kCheckedScales));
}

// Any other table of cases that have a `name`, each at every scale of kCheckedScales (named by
// SweepName): INSTANTIATE_TEST_SUITE_P(Cases, MyTest, atEveryScale(kCases), SweepName()).
template <class Case, size_t N>
auto atEveryScale(const Case (&cases)[N]) {
    return ::testing::Combine(::testing::ValuesIn(cases), ::testing::ValuesIn(kCheckedScales));
}

// Test names: the screen's (case's) name and the scale's ("Settings_Scale1_5").
struct SweepName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return std::string(std::get<0>(info.param).name) + "_" + scaleName(std::get<1>(info.param));
    }
};

// Draws the window at the scale, opens the screen and expects every text of it to fit.
// A rectangle as "(x, y, w x h)" with one decimal, for failure messages.
QString rectText(const QRectF& r);

template <class Fixture>
void expectTextsFit(Fixture& fixture, const std::tuple<SweptScreen<Fixture>, double>& param) {
    const auto& [screen, scale] = param;
    fixture.setScale(scale);
    platform::View* shown = screen.open(fixture);
    ASSERT_NE(shown, nullptr) << screen.name << " did not open";
    const QList<TextMisfit> misfits = textMisfits(shown, scale);
    EXPECT_TRUE(misfits.isEmpty()) << describeMisfits(misfits);
}

}  // namespace testsupport

// The screen sweeps' check of unshown controls, on one small screen broken on purpose: a label
// made and never added, a button of no size, one outside the window and one covered by a panel
// drawn above it. The check finds exactly those four, at every scale the sweeps draw at, and
// nothing of the controls that show.
#include "support/ShownControls.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "support/PlatformTest.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

namespace {

using platform::Button;
using platform::ButtonType;
using platform::Label;
using platform::View;

class BrokenScreen : public platform::ViewController {
protected:
    void loadView() override {
        auto* root = new View(QRectF(0, 0, 320, 460));
        root->setBackgroundColor(Qt::white);
        setView(root);
        root->addSubview(label(QRectF(20, 20, 200, 30), QStringLiteral("Shown")));
        root->addSubview(button(QRectF(20, 60, 120, 40), QStringLiteral("Fine")));
        // Made for the screen, never put on it.
        (void)label(QRectF(20, 300, 200, 30), QStringLiteral("Forgotten"));
        root->addSubview(button(QRectF(20, 110, 0, 0), QStringLiteral("Zero")));
        root->addSubview(button(QRectF(400, 100, 80, 40), QStringLiteral("Away")));
        root->addSubview(button(QRectF(20, 200, 120, 40), QStringLiteral("Covered")));
        auto* panel = new View(QRectF(10, 190, 200, 80));
        panel->setBackgroundColor(Qt::darkGray);
        root->addSubview(panel);
    }

private:
    Label* label(const QRectF& frame, const QString& text) {
        auto* label = new Label(frame, this);
        label->setText(text);
        label->setTextColor(Qt::black);
        return label;
    }
    Button* button(const QRectF& frame, const QString& title) {
        auto* button = new Button(ButtonType::RoundedRect, frame, this);
        button->setTitleForState(title, platform::ControlState::Normal);
        return button;
    }
};

class ShownControlsTest : public testsupport::UiTest,
                          public ::testing::WithParamInterface<double> {};

TEST_P(ShownControlsTest, FindsExactlyTheBrokenControls) {
    window()->setScale(GetParam());
    auto* screen = showRoot(new BrokenScreen);
    testsupport::settle();
    const QList<testsupport::UnshownControl> unshown =
        testsupport::unshownControls(screen->view(), GetParam());
    QStringList found;
    for (const testsupport::UnshownControl& control : unshown) {
        found.append(control.control + QStringLiteral(": ") + control.problem);
    }
    found.sort();
    // In window points: the screen lies under the status bar, 20 points down.
    const QStringList expected = {
        QStringLiteral("platform::Button \"Away\": lies at (400.0, 120.0, 80.0 x 40.0), outside "
                       "the window or its clipping view (0.0, 0.0, 320.0 x 480.0)"),
        QStringLiteral("platform::Button \"Covered\": is covered at (20.0, 220.0, 120.0 x 40.0) "
                       "by a view above it drawn at (10.0, 210.0, 200.0 x 80.0)"),
        QStringLiteral("platform::Button \"Zero\": has no size: (20.0, 130.0, 0.0 x 0.0)"),
        QStringLiteral("platform::Label \"Forgotten\": is not in the view tree (made in a "
                       "platform::ViewController, never added)"),
    };
    EXPECT_EQ(found, expected) << testsupport::describeUnshown(unshown);
}

INSTANTIATE_TEST_SUITE_P(Scales, ShownControlsTest,
                         ::testing::ValuesIn(testsupport::kCheckedScales),
                         [](const auto& info) { return testsupport::scaleName(info.param); });

}  // namespace

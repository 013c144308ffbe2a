#include "shell/widgets/PstActivityIndicator.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

// Far beyond what any run takes between two of its checks.
constexpr int kLongHideDelayMs = 600000;

class PstActivityIndicatorTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A button on the screen beneath counts the taps that reach it.
        m_button = new platform::Button(QRectF(20, 300, 80, 40));
        window()->windowView()->addSubview(m_button);
        m_button->addTarget(
            m_button, [this] { ++taps; }, platform::ControlEvent::TouchUpInside);
    }
    void TearDown() override {
        if (PstActivityIndicator* shown = PstActivityIndicator::existingIndicator()) {
            shown->hide();
        }
        testsupport::settle();
        delete m_button;
        UiTest::TearDown();
    }
    int tapsThrough() {
        const int before = taps;
        testsupport::tap(m_button);
        return taps - before;
    }
    // Generous: the fade-out ends within a second on a quiet machine.
    static bool gone() {
        return QTest::qWaitFor([] { return PstActivityIndicator::existingIndicator() == nullptr; },
                               30000);
    }
    int taps = 0;

private:
    platform::Button* m_button = nullptr;
};

TEST_F(PstActivityIndicatorTest, ActivityCentresTheSquareAndBlocksTheWholeWindow) {
    window();
    PstActivityIndicator* display = PstActivityIndicator::currentIndicator();
    EXPECT_EQ(display->frame(), QRectF(80, 160, 160, 160));
    EXPECT_EQ(display->tag(), PstActivityIndicator::kTag);
    EXPECT_FALSE(display->isUserInteractionEnabled());
    EXPECT_EQ(display->alpha(), 0) << "transparent until shown";

    display->displayActivity(QStringLiteral("Uploading..."));
    testsupport::settle();
    EXPECT_EQ(display->superview(), window()->windowView());
    EXPECT_EQ(display->alpha(), 1);
    ASSERT_NE(display->spinner(), nullptr);
    EXPECT_TRUE(display->spinner()->isAnimating());
    EXPECT_EQ(display->centerMessageLabel(), nullptr);
    EXPECT_EQ(display->subMessageLabel()->text(), QStringLiteral("Uploading..."));
    EXPECT_EQ(display->subMessageLabel()->frame(), QRectF(12, 115, 136, 30));
    ASSERT_NE(display->modalView(), nullptr);
    EXPECT_EQ(display->modalView()->frame(), window()->windowView()->bounds());
    EXPECT_TRUE(display->modalView()->autoresizingMask().testFlags(platform::View::FlexibleWidth |
                                                                   platform::View::FlexibleHeight));
    EXPECT_EQ(tapsThrough(), 0);

    display->hide();
    EXPECT_TRUE(gone());
    EXPECT_EQ(tapsThrough(), 1);
}

TEST_F(PstActivityIndicatorTest, CompletionShowsTheCheckMarkAndGoesByItself) {
    // Everything is read before the event loop runs: the display goes by itself after its delay,
    // which a slow run could pass while a tap is delivered, and is deleted then.
    const QPointer<PstActivityIndicator> display = PstActivityIndicator::currentIndicator();
    display->displayCompleted(QStringLiteral("Done"));
    ASSERT_FALSE(display.isNull());
    ASSERT_NE(display->centerMessageLabel(), nullptr);
    EXPECT_EQ(display->centerMessageLabel()->text(), QStringLiteral("\u2713"));
    EXPECT_EQ(display->centerMessageLabel()->frame(), QRectF(12, 55, 136, 50));
    EXPECT_EQ(display->spinner(), nullptr);
    EXPECT_EQ(display->modalView(), nullptr) << "a completion alone leaves the screen usable";
    EXPECT_TRUE(display->isHidePending());
    EXPECT_EQ(tapsThrough(), 1);
    EXPECT_TRUE(gone());
    testsupport::settle();
    EXPECT_TRUE(display.isNull()) << "the display that went is deleted";
    EXPECT_NE(PstActivityIndicator::currentIndicator(), nullptr) << "a fresh one is made";
}

TEST_F(PstActivityIndicatorTest, ANewShowKeepsTheDisplayUpAndBlocking) {
    // Completion right after activity: the blocking view stays until the automatic hide, put
    // off here so a slow run cannot reach it before the checks.
    PstActivityIndicator* display = PstActivityIndicator::currentIndicator();
    display->setHideDelayMs(kLongHideDelayMs);
    display->displayActivity(QStringLiteral("Connecting..."));
    display->displayCompleted(QStringLiteral("Connected"));
    testsupport::settle();
    EXPECT_NE(display->modalView(), nullptr);
    EXPECT_EQ(tapsThrough(), 0);

    // New work within the wait: the pending hide is cancelled and the spinner returns.
    display->displayActivity(QStringLiteral("Sending..."));
    testsupport::settle();
    EXPECT_FALSE(display->isHidePending());
    EXPECT_EQ(display->centerMessageLabel(), nullptr);
    EXPECT_NE(display->spinner(), nullptr);

    // New work during the fade-out: the fade turns back and the display stays.
    display->hide();
    display->displayActivity(QStringLiteral("Again..."));
    testsupport::settle();
    EXPECT_EQ(PstActivityIndicator::existingIndicator(), display);
    EXPECT_EQ(display->superview(), window()->windowView());
    EXPECT_EQ(display->alpha(), 1);
    EXPECT_NE(display->modalView(), nullptr);
    EXPECT_EQ(tapsThrough(), 0);
}

TEST_F(PstActivityIndicatorTest, AWayOutLeftOpenTakesTapsWhileTheRestIsBlocked) {
    // A button where a form's bar would be: the way the user gives the work up.
    auto* wayOut = new platform::Button(QRectF(200, 0, 100, 44));
    window()->windowView()->addSubview(wayOut);
    int out = 0;
    wayOut->addTarget(
        wayOut, [&out] { ++out; }, platform::ControlEvent::TouchUpInside);
    PstActivityIndicator* display = PstActivityIndicator::currentIndicator();

    display->displayActivityLeavingOpen(QStringLiteral("Logging In..."), wayOut);
    testsupport::settle();
    EXPECT_EQ(tapsThrough(), 0) << "the screen beneath takes taps";
    testsupport::tap(wayOut);
    EXPECT_EQ(out, 1) << "the way out takes no tap";

    // The next work shown without a way out blocks it too.
    display->displayActivity(QStringLiteral("Verifying user..."));
    testsupport::settle();
    testsupport::tap(wayOut);
    EXPECT_EQ(out, 1) << "the way out stayed open";

    // A way out that is hidden opens nothing of what lies beneath it.
    display->displayActivityLeavingOpen(QStringLiteral("Logging In..."), wayOut);
    wayOut->setHidden(true);
    testsupport::settle();
    EXPECT_NE(display->modalView()->hitTest(display->modalView()->convertPointFromView(
                  QPointF(250, 22), window()->windowView())),
              nullptr)
        << "the place of a hidden way out is open";
    wayOut->setHidden(false);

    display->hide();
    EXPECT_TRUE(gone());
    testsupport::tap(wayOut);
    EXPECT_EQ(out, 2);
    delete wayOut;
}

}  // namespace

/*
 * Checks AlertView: button indexes with cancel first, side-by-side versus stacked layouts,
 * shrinking a wide title before cutting it, the order of delegate callbacks for taps and for
 * dismissal in code, a dimming layer above the status bar that swallows touches, answering from
 * inside a nested event loop, the text-input styles, and that showing with no key window only
 * logs. Alerts are shown on the fixture's key window, answered through the support helpers and
 * settled before callbacks are read. RecordingAlertDelegate turns each callback into a string, so
 * a whole sequence is checked with one comparison.
 */
#include "platform/ui/AlertView.h"

#include <QEventLoop>
#include <QFontMetricsF>
#include <QPointer>
#include <QTimer>

#include "platform/ui/AlertButton.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBarView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/AlertHelpers.h"
#include "support/KeyboardHelpers.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

using platform::AlertButton;
using platform::AlertView;
using platform::View;

namespace {

class AlertViewTest : public testsupport::UiTest {
protected:
    // Creating the window first means every alert shown here has a key window. Without one, show()
    // only logs, as NoKeyWindowMeansNoAlert checks.
    void SetUp() override {
        UiTest::SetUp();
        window();  // the key window alerts show in
    }
};

// Writes every callback with its index; checks that did-dismiss comes after the box is gone.
class RecordingAlertDelegate : public platform::AlertViewDelegate {
public:
    QStringList heard;
    bool goneAtDidDismiss = false;
    void alertViewClickedButtonAtIndex(AlertView*, int index) override {
        heard.append(QString("clicked %1").arg(index));
    }
    void willPresentAlertView(AlertView*) override { heard.append("willPresent"); }
    void didPresentAlertView(AlertView*) override { heard.append("didPresent"); }
    void alertViewWillDismissWithButtonIndex(AlertView*, int index) override {
        heard.append(QString("willDismiss %1").arg(index));
    }
    void alertViewDidDismissWithButtonIndex(AlertView* alert, int index) override {
        heard.append(QString("didDismiss %1").arg(index));
        // Read inside the callback, so it proves the alert is already off its superview, has no
        // dimming view and is not visible when the delegate hears did-dismiss.
        goneAtDidDismiss = !alert->superview() && !alert->dimmingView() && !alert->isVisible();
    }
};

}  // namespace

// Unlike the action sheet, cancel takes index 0 and the others follow in order; -1 marks none. For
// "cancel and others" that gives Cancel 0, Yes 1 and Maybe 2, with the first other at 1.
TEST_F(AlertViewTest, ButtonIndexesPutCancelFirst) {
    struct Case {
        const char* name;
        QString cancel;
        QStringList others;
        QStringList byIndex;
        int cancelIndex;
        int firstOther;
    };
    const Case cases[] = {
        {"cancel only", "OK", {}, {"OK"}, 0, -1},
        {"cancel and others", "Cancel", {"Yes", "Maybe"}, {"Cancel", "Yes", "Maybe"}, 0, 1},
        {"others only", "", {"Yes", "No"}, {"Yes", "No"}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlertView alert("Title", "Message", nullptr, c.cancel, c.others);
        EXPECT_EQ(alert.numberOfButtons(), c.byIndex.size());
        for (int i = 0; i < c.byIndex.size(); ++i) {
            EXPECT_EQ(alert.buttonTitleAtIndex(i), c.byIndex[i]);
            AlertButton* button = testsupport::alertButtonAtIndex(&alert, i);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->title(), c.byIndex[i]);
        }
        // One past the last index gives an empty title rather than failing.
        EXPECT_EQ(alert.buttonTitleAtIndex(c.byIndex.size()), QString());
        EXPECT_EQ(alert.cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(alert.firstOtherButtonIndex(), c.firstOther);
    }
    // Added buttons follow.
    AlertView alert("", "", nullptr, "Cancel", {});
    // A button added after Cancel alone gets index 1 and becomes the first other.
    EXPECT_EQ(alert.addButtonWithTitle("Later"), 1);
    EXPECT_EQ(alert.firstOtherButtonIndex(), 1);
}

// Two buttons share one row with cancel on the left at kButtonHeight. With three, the others stack
// in order and cancel moves to the bottom at the same width, inside the alert's bounds.
TEST_F(AlertViewTest, TwoButtonsSitSideBySideMoreAreStacked) {
    AlertView pair("Delete?", "", nullptr, "Cancel", {"OK"});
    const QRectF cancel = testsupport::alertButtonAtIndex(&pair, 0)->frame();
    const QRectF ok = testsupport::alertButtonAtIndex(&pair, 1)->frame();
    EXPECT_EQ(cancel.top(), ok.top());
    EXPECT_LT(cancel.right(), ok.left()) << "cancel sits on the left";
    EXPECT_EQ(cancel.height(), AlertView::kButtonHeight);

    AlertView three("Choose", "", nullptr, "Cancel", {"One", "Two"});
    const QRectF c = testsupport::alertButtonAtIndex(&three, 0)->frame();
    const QRectF one = testsupport::alertButtonAtIndex(&three, 1)->frame();
    const QRectF two = testsupport::alertButtonAtIndex(&three, 2)->frame();
    EXPECT_LT(one.bottom(), two.top());
    EXPECT_LT(two.bottom(), c.top()) << "cancel goes to the bottom";
    EXPECT_EQ(one.width(), c.width());
    EXPECT_LE(c.bottom(), three.bounds().bottom());
}

// Side by side, a title wider than its half of the box is drawn smaller rather than cut; one too
// long even at the smallest size is cut at that size.
TEST_F(AlertViewTest, AWideButtonTitleIsDrawnSmallerBeforeItIsCut) {
    // The title is first asserted too wide for its half of the box at the full bold 18-point size,
    // so the test cannot pass vacuously. It must then still show as one whole line at a smaller
    // size.
    AlertView alert("Enjoying it?", "Would you rate it?", nullptr, "Not Now", {"Rate Pelmora"});
    AlertButton* rate = testsupport::alertButtonAtIndex(&alert, 1);
    ASSERT_NE(rate, nullptr);
    platform::Label* title = rate->titleLabel();
    ASSERT_NE(title, nullptr);
    const QFont full = platform::Font::boldSystemFontOfSize(18);
    ASSERT_GT(QFontMetricsF(full).horizontalAdvance("Rate Pelmora"), title->bounds().width());
    EXPECT_EQ(title->visibleLines(), QStringList{"Rate Pelmora"});
    EXPECT_LT(platform::Font::pointSize(title->fontForDrawing()), 18);
    // No text anywhere in the alert may misfit at any checked scale; describeMisfits names any
    // text that does.
    for (const double scale : testsupport::kCheckedScales) {
        const QList<testsupport::TextMisfit> misfits = testsupport::textMisfits(&alert, scale);
        EXPECT_TRUE(misfits.isEmpty()) << testsupport::describeMisfits(misfits);
    }

    // A title too long even at the smallest size must be cut to one line ending in an ellipsis and
    // drawn at kMinimumTitleSize.
    AlertView longer("Title", "", nullptr, "Not Now",
                     {"A button title far too long for half of the box"});
    platform::Label* cut = testsupport::alertButtonAtIndex(&longer, 1)->titleLabel();
    ASSERT_EQ(cut->visibleLines().size(), 1);
    EXPECT_TRUE(cut->visibleLines().first().endsWith(QChar(0x2026)));
    EXPECT_EQ(platform::Font::pointSize(cut->fontForDrawing()), AlertButton::kMinimumTitleSize);
}

// show() marks the alert visible and sends willPresent at once, but didPresent arrives only after
// settling. OK is index 1 because Cancel takes 0.
TEST_F(AlertViewTest, TappingAButtonTellsTheDelegateInOrder) {
    RecordingAlertDelegate delegate;
    auto* alert = new AlertView("Warn", "Delete the photo?", &delegate, "Cancel", {"OK"});
    QPointer<AlertView> guard(alert);
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(delegate.heard, QStringList({"willPresent"}));
    testsupport::settle();
    EXPECT_EQ(delegate.heard, QStringList({"willPresent", "didPresent"}));
    EXPECT_EQ(testsupport::visibleAlert(), alert);
    EXPECT_NE(testsupport::findViewWithText(alert, "Delete the photo?"), nullptr);

    delegate.heard.clear();
    ASSERT_TRUE(testsupport::answerAlertWithTitle("OK"));
    testsupport::settle();
    EXPECT_EQ(delegate.heard, QStringList({"clicked 1", "willDismiss 1", "didDismiss 1"}));
    EXPECT_TRUE(delegate.goneAtDidDismiss);
    EXPECT_EQ(testsupport::visibleAlert(), nullptr);
    // With no QObject parent and created with new, the alert is deleted after dismissal; the
    // QPointer then reads null.
    EXPECT_TRUE(guard.isNull()) << "a parentless alert goes after its dismissal";
}

// The loop runs twice, animated and not. A dismissal in code sends the dismiss callbacks but no
// clicked callback. Because owner is the alert's QObject parent, it survives each dismissal and
// can be shown again.
TEST_F(AlertViewTest, DismissingInCodeSkipsTheClick) {
    RecordingAlertDelegate delegate;
    QObject owner;
    auto* alert = new AlertView("Title", "", &delegate, "Cancel", {}, &owner);
    for (bool animated : {true, false}) {
        alert->show();
        testsupport::settle();
        delegate.heard.clear();
        alert->dismissWithClickedButtonIndexAnimated(0, animated);
        testsupport::settle();
        EXPECT_EQ(delegate.heard, QStringList({"willDismiss 0", "didDismiss 0"}));
        EXPECT_TRUE(delegate.goneAtDidDismiss);
    }
    EXPECT_EQ(alert->QObject::parent(), &owner) << "an owned alert stays";
    // Dismissing an alert that is not shown sends nothing, so heard still holds only the two
    // callbacks from the last round.
    alert->dismissWithClickedButtonIndexAnimated(0, false);  // not shown: nothing happens
    EXPECT_EQ(delegate.heard.size(), 2);
}

// The control lies below the status bar view. A first tap at (160, 10) in its own coordinates
// proves taps reach it, so a later miss can only come from the alert.
TEST_F(AlertViewTest, AlertLiesAboveEverythingAndSwallowsTouches) {
    auto* underneath = new platform::Control(QRectF(0, 20, 320, 460));
    window()->windowView()->insertSubviewBelowSubview(underneath, window()->statusBarView());
    int taps = 0;
    underneath->addTarget(
        nullptr, [&taps] { ++taps; }, platform::ControlEvent::TouchUpInside);
    testsupport::tapAt(underneath, QPointF(160, 10));
    ASSERT_EQ(taps, 1);

    auto* alert = new AlertView("Busy", "", nullptr, "OK", {});
    alert->show();
    testsupport::settle();
    const auto& layers = window()->windowView()->subviews();
    // The dimming view comes later in the window view's subviews than the status bar, so it lies
    // over it.
    EXPECT_GT(layers.indexOf(alert->dimmingView()),
              layers.indexOf(static_cast<View*>(window()->statusBarView())));
    EXPECT_EQ(alert->frame().center(), QPointF(160, 240));
    testsupport::tapAt(underneath, QPointF(160, 10));
    EXPECT_EQ(taps, 1) << "the dimmed screen takes no taps";
    // Once the alert is answered its dimming view no longer stops the tap, and the control counts
    // it.
    testsupport::answerAlert(0);
    testsupport::tapAt(underneath, QPointF(160, 10));
    EXPECT_EQ(taps, 2);
}

TEST_F(AlertViewTest, AnswerLaterWorksInsideANestedLoop) {
    // As a blocking question does: show, then wait in a nested loop for the answer.
    struct Waiter : platform::AlertViewDelegate {
        QEventLoop loop;
        int index = -1;
        void alertViewClickedButtonAtIndex(AlertView*, int i) override {
            index = i;
            loop.quit();
        }
    } waiter;
    // The click arrives only while exec() is running, because the waiter quits its own loop from
    // the callback. The delayed answer must therefore be delivered by events processed inside that
    // nested loop.
    auto* alert = new AlertView("Question", "", &waiter, "No", {"Yes"});
    testsupport::answerAlertLater(1);
    alert->show();
    QTimer::singleShot(5000, &waiter.loop, &QEventLoop::quit);  // a failing helper must not hang
    waiter.loop.exec();
    // If the timeout fires instead, index stays -1 and the check fails without hanging.
    EXPECT_EQ(waiter.index, 1);
    // The click callback runs before the dismissal finishes, so settling lets the rest of the
    // dismissal run before the test ends.
    testsupport::settle();
}

// Only the two text-input styles create a field at index 0, and only SecureTextInput makes it
// secure. Index 1 is null for all three styles.
TEST_F(AlertViewTest, TextInputStylesAskForText) {
    struct Case {
        AlertView::Style style;
        bool hasField;
        bool secure;
    };
    const Case cases[] = {
        {AlertView::Style::Default, false, false},
        {AlertView::Style::PlainTextInput, true, false},
        {AlertView::Style::SecureTextInput, true, true},
    };
    for (const Case& c : cases) {
        AlertView alert("Album name", "", nullptr, "Cancel", {"OK"});
        alert.setAlertViewStyle(c.style);
        platform::TextField* field = alert.textFieldAtIndex(0);
        EXPECT_EQ(field != nullptr, c.hasField);
        EXPECT_EQ(alert.textFieldAtIndex(1), nullptr);
        if (field) {
            EXPECT_EQ(field->isSecureTextEntry(), c.secure);
            // The field sits between the title and the buttons.
            EXPECT_LT(field->frame().bottom(),
                      testsupport::alertButtonAtIndex(&alert, 0)->frame().top());
        }
    }

    // The typed text is there when the delegate hears the click.
    struct Reader : platform::AlertViewDelegate {
        QString text;
        void alertViewClickedButtonAtIndex(AlertView* alert, int) override {
            text = alert->textFieldAtIndex(0)->text();
        }
    } reader;
    // The reader copies the field's text inside the click callback, proving the typed text is
    // still there when the delegate is told.
    auto* alert = new AlertView("Album name", "", &reader, "Cancel", {"OK"});
    alert->setAlertViewStyle(AlertView::Style::PlainTextInput);
    alert->show();
    testsupport::settle();
    // Showing a text-input alert gives its field first responder and keeps the box above the
    // keyboard's shown frame.
    EXPECT_TRUE(alert->textFieldAtIndex(0)->isFirstResponder());
    EXPECT_LE(alert->frame().bottom(), platform::Keyboard::shownFrame().top())
        << "the box stays above the keyboard";
    // Typed text goes to the first responder, the alert's field. After the answer nothing is first
    // responder.
    testsupport::typeText(window(), "Holiday");
    testsupport::answerAlert(1);
    EXPECT_EQ(reader.text, "Holiday");
    EXPECT_EQ(platform::Keyboard::shared().firstResponder(), nullptr);
}

// A PlatformTest fixture, not UiTest, so no window and hence no key window exists.
class AlertWithoutWindowTest : public testsupport::PlatformTest {};

TEST_F(AlertWithoutWindowTest, NoKeyWindowMeansNoAlert) {
    ASSERT_EQ(platform::Window::keyWindow(), nullptr);
    LogCapture capture;
    AlertView alert("Nobody sees this", "", nullptr, "OK", {});
    // show() without a key window logs "no key window" and leaves the alert hidden instead of
    // failing.
    alert.show();
    EXPECT_FALSE(alert.isVisible());
    EXPECT_TRUE(capture.contains("no key window"));
}

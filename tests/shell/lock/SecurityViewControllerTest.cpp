/*
 * Tests the passcode lock screen and its four-digit pad. SecurityViewController moves through
 * states over PasswordInputView pads. Verify checks an entry against the stored password. Modify
 * checks the old password, then asks for a new one twice, and new asks twice. An accepted or
 * confirmed entry goes to the delegate and the screen closes itself, while a wrong or mismatched
 * entry raises an alert and leaves an empty pad. The fixture stores 1234, presents the lock over a
 * root controller, types through the keyboard helpers and answers each error alert, recording its
 * tag. PasswordInputViewTest checks a pad alone: digit filtering, the four-digit cut, deletion,
 * the drawn keypad, clearing and the hidden bar.
 */
#include "shell/lock/SecurityViewController.h"

#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "shell/lock/PasswordInputView.h"
#include "shell/storage/PubSettingDO.h"
#include "support/AlertHelpers.h"
#include "support/KeyboardHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::ViewController;
using testsupport::answerAlert;
using testsupport::settle;
using testsupport::typeText;
using testsupport::visibleAlert;

namespace {

// The password SetUp stores; an entry matching it passes currentPassMatches.
const QString kStoredPass = QStringLiteral("1234");

// An opener that checks entries against the stored hash, as the real openers do.
class RecordingOpener : public SecurityViewControllerDelegate {
public:
    // Answers from the stored settings, so the screen's verdict depends on what SetUp saved.
    bool currentPassMatches(const QString& text) override {
        ++checks;
        return PubSettingDO().verifyProtectPass(text);
    }
    bool currentHasPass() override { return PubSettingDO().hasPassProtect(); }
    void doEnteredPassWithController(const QString& password,
                                     SecurityViewController* controller) override {
        // Records what the screen hands over once an entry is accepted or confirmed; the flows
        // compare this list.
        entered.append(password);
        EXPECT_NE(controller, nullptr);
    }
    void doCancelWithController(SecurityPassStatus passIntent,
                                SecurityViewController* controller) override {
        // Records the intent reported on cancel, which the cancel test expects to be the opening
        // mode.
        cancels.push_back(passIntent);
        EXPECT_NE(controller, nullptr);
    }

    int checks = 0;
    QStringList entered;
    std::vector<SecurityPassStatus> cancels;
};

// Delegate for a pad tested on its own: collects full entries and counts cancels.
class RecordingPadOwner : public PasswordInputDelegate {
public:
    void passwordInputed(const QString& password) override { inputs.append(password); }
    void canceledInput() override { ++cancels; }
    QStringList inputs;
    int cancels = 0;
};

enum class Mode { Verify, Modify, New };

// The four boxes' texts joined: the digits typed so far, empty once the pad was cleared.
QString boxesText(const PasswordInputView* pad) {
    return pad->firstCode()->text() + pad->secondCode()->text() + pad->thridCode()->text() +
           pad->fourthCode()->text();
}

class SecurityViewControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Each test starts with 1234 stored and protection switched on.
        ASSERT_TRUE(PubSettingDO().setProtectPass(kStoredPass));
        ASSERT_TRUE(PubSettingDO().setHasPassProtect(true));
        m_root = new ViewController();
        window()->setRootViewController(m_root);
    }
    void TearDown() override {
        // data() is null if the root was already destroyed, and deleting null does nothing.
        delete m_root.data();
        UiTest::TearDown();
    }

    // Opens the lock screen in `mode`, presented over the root screen as the settings screen
    // does.
    SecurityViewController* open(Mode mode) {
        auto* lock = new SecurityViewController();
        lock->setDelegate(&m_opener);
        // The show call picks the starting state: VerifyPass, ModifyPass or NewPass, as the cancel
        // intents confirm.
        switch (mode) {
            case Mode::Verify:
                lock->showToVerifyPass();
                break;
            case Mode::Modify:
                lock->showToModifyPass();
                break;
            case Mode::New:
                lock->showToNewPass();
                break;
        }
        // Presented without animation and settled, so the pad exists and holds focus before typing
        // starts.
        m_root->presentModalViewControllerAnimated(lock, false);
        settle();
        return lock;
    }

    // Types one entry; an error alert it raises is answered with OK and its tag kept.
    void enter(const QString& digits) {
        typeText(window(), digits);
        settle();
        // Only a visible error alert is answered; tags accumulate so a flow is checked against the
        // exact sequence.
        if (platform::AlertView* alert = visibleAlert()) {
            m_alertTags.push_back(alert->tag());
            ASSERT_TRUE(answerAlert(0));
            settle();
        }
    }

    bool isShowing(const SecurityViewController* lock) const {
        // A dismissed lock is no longer the root's presented controller.
        return m_root->presentedViewController() == lock;
    }

    QPointer<ViewController> m_root;
    RecordingOpener m_opener;
    std::vector<int> m_alertTags;
};

struct FlowCase {
    const char* name;
    Mode mode;
    QStringList entries;
    // Afterwards:
    QStringList entered;         // what the opener was handed
    std::vector<int> alertTags;  // the error alerts shown, by tag
    bool closed;                 // the screen dismissed itself
    SecurityPassStatus status;   // meaningful while it still shows
    const char* padTitle;        // the pad being typed on, while it still shows
};

// Tag 0 follows a wrong password and 110 a confirmation that differs from the first entry. A
// mismatch drops the first entry and returns to "Set New Password". So in "new, mismatch then old
// first entry", 5555 becomes the new first entry and 1111 mismatches again.
const FlowCase kFlows[] = {
    {"verify accepted", Mode::Verify, {"1234"}, {"1234"}, {}, true, {}, ""},
    {"verify wrong then right", Mode::Verify, {"9999", "1234"}, {"1234"}, {0}, true, {}, ""},
    {"verify wrong stays",
     Mode::Verify,
     {"4321"},
     {},
     {0},
     false,
     SecurityPassStatus::VerifyPass,
     "Enter Old Password"},
    {"change, wrong old password",
     Mode::Modify,
     {"0000"},
     {},
     {0},
     false,
     SecurityPassStatus::ModifyPass,
     "Enter Old Password"},
    {"change, old password accepted",
     Mode::Modify,
     {"1234"},
     {},
     {},
     false,
     SecurityPassStatus::NewPass,
     "Set New Password"},
    {"change, confirmed", Mode::Modify, {"1234", "5678", "5678"}, {"5678"}, {}, true, {}, ""},
    {"change, confirm mismatch",
     Mode::Modify,
     {"1234", "5678", "5679"},
     {},
     {110},
     false,
     SecurityPassStatus::NewPass,
     "Set New Password"},
    {"new, first entry",
     Mode::New,
     {"1111"},
     {},
     {},
     false,
     SecurityPassStatus::ConfirmPass,
     "Re-enter Your Password"},
    {"new, confirmed", Mode::New, {"4321", "4321"}, {"4321"}, {}, true, {}, ""},
    {"new, mismatch forgets the first entry",
     Mode::New,
     {"1111", "2222", "3333", "3333"},
     {"3333"},
     {110},
     true,
     {},
     ""},
    {"new, mismatch then old first entry",
     Mode::New,
     {"1111", "2222", "5555", "1111"},
     {},
     {110, 110},
     false,
     SecurityPassStatus::NewPass,
     "Set New Password"},
};

TEST_F(SecurityViewControllerTest, StateMachineFollowsEachEntry) {
    for (const FlowCase& flow : kFlows) {
        SCOPED_TRACE(flow.name);
        // The opener and tags are reset per flow because the fixture is shared across the loop.
        m_opener = RecordingOpener();
        m_alertTags.clear();
        QPointer<SecurityViewController> lock = open(flow.mode);
        for (const QString& entry : flow.entries) {
            enter(entry);
        }
        EXPECT_EQ(m_opener.entered, flow.entered);
        EXPECT_EQ(m_alertTags, flow.alertTags);
        EXPECT_TRUE(m_opener.cancels.empty());
        if (flow.closed) {
            // The QPointer is null if the screen was deleted after closing, so either outcome
            // counts as closed.
            EXPECT_FALSE(lock && isShowing(lock));
            continue;
        }
        ASSERT_TRUE(lock && isShowing(lock));
        EXPECT_EQ(lock->passStatus(), flow.status);
        PasswordInputView* pad = lock->currentInputView();
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->title(), QString::fromUtf8(flow.padTitle));
        // Refused entries leave an empty pad ready for the next try.
        EXPECT_EQ(pad->hiddenTextfield()->text(), QString());
        EXPECT_EQ(boxesText(pad), QString());
        // Focus is back on the hidden field, so the next try needs no tap.
        EXPECT_TRUE(pad->hiddenTextfield()->isFirstResponder());
        // Dismissed by hand so the next flow presents onto a free root.
        m_root->dismissModalViewControllerAnimated(false);
        settle();
    }
}

TEST_F(SecurityViewControllerTest, ConfirmMismatchLeavesOneFreshPad) {
    SecurityViewController* lock = open(Mode::New);
    enter("1111");
    enter("2222");
    // The mismatch raises exactly one alert, tagged kConfirmErrorAlertTag.
    ASSERT_EQ(m_alertTags, std::vector<int>{SecurityViewController::kConfirmErrorAlertTag});
    settle();
    // After the mismatch only one pad remains: reinputView is gone, and inputView spans 320 points
    // by the view's full height.
    const auto pads = testsupport::findViewsOfType<PasswordInputView>(lock->view());
    ASSERT_EQ(pads.size(), 1);
    EXPECT_EQ(pads.front(), lock->inputView());
    EXPECT_EQ(lock->reinputView(), nullptr);
    EXPECT_EQ(pads.front()->frame(), QRectF(0, 0, 320, lock->view()->bounds().height()));
}

TEST_F(SecurityViewControllerTest, CancelReportsTheIntentAndCloses) {
    const struct {
        const char* name;
        Mode mode;
        QString before;
        SecurityPassStatus intent;
    } cases[] = {
        {"verify", Mode::Verify, "", SecurityPassStatus::VerifyPass},
        {"change", Mode::Modify, "", SecurityPassStatus::ModifyPass},
        {"change after the old password", Mode::Modify, "1234", SecurityPassStatus::ModifyPass},
        {"new", Mode::New, "", SecurityPassStatus::NewPass},
        {"new after the first entry", Mode::New, "8888", SecurityPassStatus::NewPass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_opener = RecordingOpener();
        QPointer<SecurityViewController> lock = open(c.mode);
        if (!c.before.isEmpty()) {
            enter(c.before);
        }
        PasswordInputView* pad = lock->currentInputView();
        // Sends the pad's left bar button action, its cancel.
        pad->navigationItem()->leftBarButtonItem()->sendAction();
        settle();
        // The intent is the opening mode: a change stays ModifyPass even after the old password
        // moved the status to NewPass.
        EXPECT_EQ(m_opener.cancels, std::vector<SecurityPassStatus>{c.intent});
        EXPECT_TRUE(m_opener.entered.isEmpty());
        EXPECT_FALSE(lock && isShowing(lock));
    }
}

TEST_F(SecurityViewControllerTest, PadsAreTitledBlackAndOwnedByTheScreen) {
    SecurityViewController* lock = open(Mode::Modify);
    PasswordInputView* first = lock->inputView();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->barStyle(), platform::BarStyle::Black);
    // The screen is the pad's delegate, receiving its full entries and cancels.
    EXPECT_EQ(first->delegate(), lock);
    EXPECT_EQ(lock->passIntent(), SecurityPassStatus::ModifyPass);
    enter("1234");
    // After the old password, the new pad is reinputView, while inputView keeps the first one.
    PasswordInputView* next = lock->reinputView();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->barStyle(), platform::BarStyle::Black);
    // The new pad slid into place; the old one moved off to the left.
    EXPECT_EQ(next->frame().topLeft(), QPointF(0, 0));
    // The old pad moved exactly one 320-point pad width to the left.
    EXPECT_EQ(first->frame().topLeft(), QPointF(-320, 0));
    EXPECT_EQ(lock->passIntent(), SecurityPassStatus::ModifyPass);
}

class PasswordInputViewTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_root = new ViewController();
        window()->setRootViewController(m_root);
        // A bare pad with the recording owner, no lock screen around it.
        m_pad = new PasswordInputView();
        m_pad->setDelegate(&m_owner);
        m_root->view()->addSubview(m_pad);
        settle();
    }
    void TearDown() override {
        delete m_root.data();
        UiTest::TearDown();
    }

    QPointer<ViewController> m_root;
    PasswordInputView* m_pad = nullptr;
    RecordingPadOwner m_owner;
};

TEST_F(PasswordInputViewTest, StartsTitledAndFocused) {
    // The default title holds before initWithTitle, and the hidden field takes focus without a
    // tap.
    EXPECT_EQ(m_pad->title(), QStringLiteral("Enter Password"));
    EXPECT_TRUE(m_pad->hiddenTextfield()->isFirstResponder());
    m_pad->initWithTitle(QStringLiteral("Set New Password"));
    EXPECT_EQ(m_pad->navigationBar()->topItem()->title(), QStringLiteral("Set New Password"));
}

TEST_F(PasswordInputViewTest, TakesDigitsOnly) {
    // Letters, dashes, spaces and dots are dropped, so only 1, 2 and 3 reach the field and boxes;
    // three digits are no full entry, so nothing is reported.
    typeText(window(), QStringLiteral("1a2-b 3.x"));
    EXPECT_EQ(m_pad->hiddenTextfield()->text(), QStringLiteral("123"));
    EXPECT_EQ(boxesText(m_pad), QStringLiteral("123"));
    EXPECT_TRUE(m_owner.inputs.isEmpty());
    typeText(window(), QStringLiteral("z4"));
    // The fourth digit completes 1234, reported once; z is dropped.
    EXPECT_EQ(m_owner.inputs, QStringList{QStringLiteral("1234")});
}

TEST_F(PasswordInputViewTest, FifthDigitIsCutAndNeverReported) {
    // The report fires at the fourth digit and the fifth and sixth are cut, leaving 1234.
    typeText(window(), QStringLiteral("123456"));
    EXPECT_EQ(m_owner.inputs, QStringList{QStringLiteral("1234")});
    EXPECT_EQ(m_pad->hiddenTextfield()->text(), QStringLiteral("1234"));
    EXPECT_EQ(boxesText(m_pad), QStringLiteral("1234"));
}

TEST_F(PasswordInputViewTest, DeletingEmptiesOnlyTheLastBox) {
    typeText(window(), QStringLiteral("987"));
    // Backspace removes the last digit, 7, so the third box empties while the first two keep
    // theirs.
    testsupport::pressKey(window(), Qt::Key_Backspace);
    EXPECT_EQ(m_pad->firstCode()->text(), QStringLiteral("9"));
    EXPECT_EQ(m_pad->secondCode()->text(), QStringLiteral("8"));
    EXPECT_EQ(m_pad->thridCode()->text(), QString());
    EXPECT_EQ(m_pad->fourthCode()->text(), QString());
    // The boxes show dots, never the digits.
    EXPECT_TRUE(m_pad->firstCode()->isSecureTextEntry());
    EXPECT_NE(m_pad->firstCode()->displayedText(), QStringLiteral("9"));
}

TEST_F(PasswordInputViewTest, DrawnKeypadTypesIntoTheEntry) {
    // Eleven keys: indexes 0 to 8 type 1 to 9, index 9 types 0, and index 10 deletes.
    const auto keys = m_pad->keypadButtons();
    ASSERT_EQ(keys.size(), 11);
    testsupport::tap(keys[4]);   // 5
    testsupport::tap(keys[9]);   // 0
    testsupport::tap(keys[10]);  // delete
    testsupport::tap(keys[0]);   // 1
    EXPECT_EQ(m_pad->hiddenTextfield()->text(), QStringLiteral("51"));
    testsupport::tap(keys[1]);
    testsupport::tap(keys[8]);
    // keys[1] and keys[8] add 2 and 9, completing 5129.
    EXPECT_EQ(m_owner.inputs, QStringList{QStringLiteral("5129")});
}

TEST_F(PasswordInputViewTest, ClearEmptiesEntryAndKeepsFocus) {
    typeText(window(), QStringLiteral("12"));
    // Focus is dropped first, so the test shows clear() takes it back.
    m_pad->hiddenTextfield()->resignFirstResponder();
    m_pad->clear();
    EXPECT_EQ(m_pad->hiddenTextfield()->text(), QString());
    EXPECT_EQ(boxesText(m_pad), QString());
    EXPECT_TRUE(m_pad->hiddenTextfield()->isFirstResponder());
}

TEST_F(PasswordInputViewTest, HidingTheBarMovesTheBoxes) {
    const qreal y = m_pad->firstCode()->frame().y();
    // Hiding the bar lifts the boxes by 44 points; a second hide moves nothing, and showing the
    // bar restores the first position.
    m_pad->setBarHidden(true);
    EXPECT_TRUE(m_pad->barHidden());
    EXPECT_TRUE(m_pad->navigationBar()->isHidden());
    EXPECT_EQ(m_pad->fourthCode()->frame().y(), y - 44);
    m_pad->setBarHidden(true);
    EXPECT_EQ(m_pad->fourthCode()->frame().y(), y - 44);
    m_pad->setBarHidden(false);
    EXPECT_EQ(m_pad->firstCode()->frame().y(), y);
}

TEST_F(PasswordInputViewTest, CancelTellsTheDelegate) {
    m_pad->navigationItem()->leftBarButtonItem()->sendAction();
    // Sending the left bar button action reports exactly one cancel.
    EXPECT_EQ(m_owner.cancels, 1);
}

}  // namespace

/*
 * Checks how the shared keyboard moves between two text fields and a text view in one form: which
 * input holds it, the show and hide notices it posts with their end frame and duration, and the
 * begin and end calls the inputs make to their delegate. A single Journal is delegate to every
 * input and observer of all four keyboard notices, so its entries list records both kinds of event
 * in the order they arrive and each test can compare one expected sequence. The fixture builds the
 * form before each test and force-ends editing after it, so no input keeps the keyboard into the
 * next test.
 */
#include "platform/ui/Keyboard.h"

#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "support/KeyboardHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::Keyboard;
using platform::TextField;
using platform::TextView;

// Notes the keyboard notices and the inputs' delegate calls in one list, in the order they came.
class Journal : public QObject,
                public platform::TextFieldDelegate,
                public platform::TextViewDelegate {
public:
    // Only the notices append to frames and durations, so those two lists line up with the notice
    // entries, not with the delegate entries.
    QStringList entries;
    QList<QRectF> frames;
    QList<double> durations;
    // When set, textFieldShouldEndEditing answers false, so a focused field refuses to give up the
    // keyboard.
    bool refuseEnd = false;

    Journal() {
        for (const char* name : {Keyboard::kWillShowNotification, Keyboard::kDidShowNotification,
                                 Keyboard::kWillHideNotification, Keyboard::kDidHideNotification}) {
            platform::NotificationCenter::defaultCenter().addObserver(
                this, name, [this](const platform::Notification& notice) {
                    // Stripping "Keyboard" and "Notification" from the notice name gives the short
                    // entries the tests expect, such as WillShow.
                    entries << QString(notice.name).remove("Keyboard").remove("Notification");
                    frames << notice.userInfo.value(Keyboard::kFrameEndUserInfoKey).toRectF();
                    durations << notice.userInfo.value(Keyboard::kAnimationDurationUserInfoKey)
                                     .toDouble();
                });
        }
    }
    void textFieldDidBeginEditing(TextField* field) override {
        entries << "begin " + field->objectName();
    }
    void textFieldDidEndEditing(TextField* field) override {
        entries << "end " + field->objectName();
    }
    bool textFieldShouldEndEditing(TextField*) override { return !refuseEnd; }
    void textViewDidBeginEditing(TextView*) override { entries << "begin notes"; }
    void textViewDidEndEditing(TextView*) override { entries << "end notes"; }
};

class KeyboardTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form = new platform::View(QRectF(0, 20, 320, 460));
        window()->windowView()->addSubview(form);
        first = makeField("first", 40);
        second = makeField("second", 80);
        notes = new TextView(QRectF(10, 120, 300, 100));
        notes->setDelegate(&journal);
        form->addSubview(notes);
    }
    void TearDown() override {
        // Forced, so editing ends even if a test left refuseEnd set.
        Keyboard::endEditing(window()->windowView(), true);
        UiTest::TearDown();
    }
    TextField* makeField(const QString& name, qreal y) {
        auto* field = new TextField(QRectF(10, y, 300, 31));
        field->setObjectName(name);
        field->setDelegate(&journal);
        form->addSubview(field);
        return field;
    }

    Journal journal;
    platform::View* form = nullptr;
    TextField* first = nullptr;
    TextField* second = nullptr;
    TextView* notes = nullptr;
};

TEST_F(KeyboardTest, FocusShowsSwitchingShowsAgainAndResigningHides) {
    // Shown, the 216-high keyboard's top sits at 264, so its bottom meets the form's bottom at 480
    // (20 + 460); hidden, its top sits at 480, just below.
    const QRectF shown(0, 264, 320, 216);
    const QRectF hidden(0, 480, 320, 216);

    ASSERT_TRUE(first->becomeFirstResponder());
    // The input's begin call comes before the show notices.
    EXPECT_EQ(journal.entries, (QStringList{"begin first", "WillShow", "DidShow"}));
    EXPECT_EQ(journal.frames, (QList<QRectF>{shown, shown}));
    EXPECT_EQ(Keyboard::shared().firstResponder(), first);

    journal.entries.clear();
    journal.frames.clear();
    ASSERT_TRUE(second->becomeFirstResponder());
    // Switching inputs posts no hide notices: the old input ends, the new one begins, then the
    // show notices come again.
    EXPECT_EQ(journal.entries, (QStringList{"end first", "begin second", "WillShow", "DidShow"}));
    EXPECT_FALSE(first->isFirstResponder());

    journal.entries.clear();
    testsupport::tap(notes);  // a tap on the text view moves the keyboard to it
    EXPECT_EQ(journal.entries, (QStringList{"end second", "begin notes", "WillShow", "DidShow"}));

    journal.entries.clear();
    journal.frames.clear();
    ASSERT_TRUE(notes->resignFirstResponder());
    EXPECT_EQ(journal.entries, (QStringList{"end notes", "WillHide", "DidHide"}));
    EXPECT_EQ(journal.frames, (QList<QRectF>{hidden, hidden}));
    EXPECT_EQ(Keyboard::shared().firstResponder(), nullptr);
    // Durations are never cleared, so this checks every notice in the test, show and hide alike.
    for (double duration : journal.durations) {
        EXPECT_DOUBLE_EQ(duration, 0.3);
    }

    journal.entries.clear();
    // With no input focused, resigning still returns true and posts nothing.
    EXPECT_TRUE(first->resignFirstResponder()) << "nothing to resign";
    EXPECT_TRUE(journal.entries.isEmpty());
}

TEST_F(KeyboardTest, AnInputThatRefusesToEndKeepsTheKeyboardUnlessForced) {
    first->becomeFirstResponder();
    journal.refuseEnd = true;
    journal.entries.clear();
    // A refused end blocks both handing the keyboard to another field and resigning, and an
    // unforced endEditing returns false; nothing is posted.
    EXPECT_FALSE(second->becomeFirstResponder());
    EXPECT_FALSE(first->resignFirstResponder());
    EXPECT_FALSE(Keyboard::endEditing(form, false));
    EXPECT_TRUE(first->isFirstResponder());
    EXPECT_TRUE(journal.entries.isEmpty());

    // Ending editing elsewhere leaves it alone; forcing within its tree ends it.
    auto* elsewhere = new platform::View(QRectF(0, 0, 10, 10));
    window()->windowView()->addSubview(elsewhere);
    // Forcing on a tree that does not hold the focused field returns true yet leaves the field
    // focused.
    EXPECT_TRUE(Keyboard::endEditing(elsewhere, true));
    EXPECT_TRUE(first->isFirstResponder());
    EXPECT_TRUE(Keyboard::endEditing(form, true));
    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_EQ(journal.entries, (QStringList{"end first", "WillHide", "DidHide"}));
}

TEST_F(KeyboardTest, KeysGoToTheFirstResponderOnly) {
    first->becomeFirstResponder();
    testsupport::typeText(window(), "one");
    second->becomeFirstResponder();
    testsupport::typeText(window(), "two");
    notes->becomeFirstResponder();
    testsupport::typeText(window(), "three");
    EXPECT_EQ(first->text(), "one");
    EXPECT_EQ(second->text(), "two");
    EXPECT_EQ(notes->text(), "three");
    notes->resignFirstResponder();
    // With no first responder, typed keys reach no input.
    testsupport::typeText(window(), "lost");
    EXPECT_EQ(notes->text(), "three");
}

TEST_F(KeyboardTest, DestroyingTheFocusedInputHidesTheKeyboard) {
    first->becomeFirstResponder();
    journal.entries.clear();
    delete first;
    // Deleting the focused field posts the hide notices but no end call, and the keyboard is then
    // free for another field.
    EXPECT_EQ(journal.entries, (QStringList{"WillHide", "DidHide"}));
    EXPECT_FALSE(Keyboard::shared().isShown());
    EXPECT_TRUE(second->becomeFirstResponder());
}

}  // namespace

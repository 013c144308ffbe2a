// The sign-in forms built from field descriptions, from the keyboard, at every scale the window
// draws at: each sharer's own login form (its fields, shown by the sharer) with the step that
// checks the values with the service recorded instead of sent. Tab and Shift+Tab walk the fields
// and wrap; Return goes on to the next field and, in the last one, sends the form once, as the
// Login button does, and nothing sends it again until it was answered; what is typed is drawn on
// the label's baseline.
#include <QImage>
#include <QPointer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "share/FormOnScreen.h"
#include "share/SharerTestBase.h"
#include "share/services/PstFormController.h"
#include "share/services/quivra/PstQuivra.h"
#include "share/services/sina/PstSinaWeibo.h"
#include "share/services/tumblr/PstTumblr.h"
#include "support/KeyboardHelpers.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

namespace {

using platform::TextField;

// What the form's check step was given, each time it ran.
struct Checks {
    int count = 0;
    QStringList values;  // the form's values at the last check, in field order
};

// The sharer with its check step recorded: nothing goes to a service.
template <class Sharer>
class RecordedSharer : public Sharer {
public:
    explicit RecordedSharer(Checks* checks) : m_checks(checks) {}
    void authorizationFormValidate(PstFormController* form) override {
        ++m_checks->count;
        m_checks->values.clear();
        for (const PstFormField& field : form->fields()) {
            m_checks->values << form->valueForKey(field.key);
        }
    }

private:
    Checks* m_checks;
};

struct SignInForm {
    const char* name;
    std::function<std::unique_ptr<PstSharer>(Checks*)> make;
};

template <class Sharer>
std::unique_ptr<PstSharer> recorded(Checks* checks) {
    return std::make_unique<RecordedSharer<Sharer>>(checks);
}

const SignInForm kForms[] = {
    {"Tumblr", recorded<PstTumblr>},
    {"Sina", recorded<PstSinaWeibo>},
    {"Quivra", recorded<PstQuivra>},
};

class PstFormControllerTest : public SharerTestBase,
                              public ::testing::WithParamInterface<std::tuple<SignInForm, double>> {
protected:
    void SetUp() override {
        SharerTestBase::SetUp();
        window()->setScale(std::get<1>(GetParam()));
        sharer = std::get<0>(GetParam()).make(&checks);
        sharer->authorizationFormShow();
        testsupport::settle();
        ASSERT_NE(sharer->pendingForm(), nullptr);
        for (const PstFormField& field : sharer->authorizationFormFields()) {
            labels << field.label;
            fields << sharetest::fieldBesideLabel(window(), field.label);
            ASSERT_NE(fields.last(), nullptr);
        }
    }
    void TearDown() override {
        sharer.reset();
        SharerTestBase::TearDown();
    }
    // The field that edits, checked against the drawn caret: in that field and no other.
    TextField* editing() {
        TextField* found = nullptr;
        for (TextField* field : fields) {
            const int caret = testsupport::caretPixelsDrawnIn(window(), field);
            if (field->isFirstResponder()) {
                found = field;
                EXPECT_GT(caret, 0) << "no caret is drawn in the field that edits";
            } else {
                EXPECT_EQ(caret, 0) << "a caret is drawn in a field that does not edit";
            }
        }
        return found;
    }
    void pressReturn() {
        testsupport::pressKey(window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        testsupport::settle();
    }

    Checks checks;
    std::unique_ptr<PstSharer> sharer;
    QStringList labels;
    QList<TextField*> fields;
};

TEST_P(PstFormControllerTest, TabAndShiftTabWalkTheFieldsAndWrap) {
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(editing(), fields[0]) << "the form does not start in its first field";
    const QList<std::pair<bool, int>> steps = {{true, 1},  {true, 0},  {false, 1},
                                               {false, 0}, {false, 1}, {true, 0}};
    for (const auto& [forward, to] : steps) {
        forward ? testsupport::pressTab(window()) : testsupport::pressShiftTab(window());
        EXPECT_EQ(editing(), fields[to]) << (forward ? "Tab" : "Shift+Tab") << " to field " << to;
    }
    EXPECT_EQ(checks.count, 0);
}

TEST_P(PstFormControllerTest, ReturnGoesOnThenSendsTheFormOnceAsLoginDoes) {
    const QStringList values = {QStringLiteral("ann@example.com"), QStringLiteral("p&ss #1")};
    ASSERT_EQ(fields.size(), values.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(editing(), fields[i]);
        testsupport::typeText(window(), values[i]);
        pressReturn();
        EXPECT_EQ(checks.count, i + 1 < fields.size() ? 0 : 1) << "after Return in field " << i;
    }
    EXPECT_EQ(checks.values, values);
    EXPECT_EQ(fields[0]->text(), values[0]) << "the values stayed in their own fields";
    EXPECT_GT(sharetest::darkPixelsDrawnIn(window(), fields[0]), 0);
    EXPECT_GT(sharetest::darkPixelsDrawnIn(window(), fields[1]), 0);
    // The Login button runs the very same step, once the first sending was answered.
    sharer->pendingForm()->endSending();
    sharetest::tapBarButton(window(), QStringLiteral("Login"));
    EXPECT_EQ(checks.count, 2);
}

// From the first Return until the service answered, the form is as sent: a second Return (a
// frame later, as a keyboard sends it), typing, Tab, Shift+Tab and the Login button do nothing,
// and the caret stays where it was. Answered, the form takes keys and taps again.
TEST_P(PstFormControllerTest, WhileSendingTheFormTakesNoKeysOrTaps) {
    const QStringList values = {QStringLiteral("ann@example.com"), QStringLiteral("pw")};
    ASSERT_EQ(fields.size(), values.size());
    testsupport::typeText(window(), values[0]);
    testsupport::pressTab(window());
    testsupport::typeText(window(), values[1]);
    pressReturn();
    ASSERT_EQ(checks.count, 1);
    const QImage sent = testsupport::drawnIn(window(), fields[1]);

    pressReturn();
    testsupport::typeText(window(), QStringLiteral("zz"));
    testsupport::pressKey(window(), Qt::Key_Backspace);
    testsupport::pressShiftTab(window());
    testsupport::typeText(window(), QStringLiteral("q"));
    testsupport::pressTab(window());
    pressReturn();
    sharetest::tapBarButton(window(), QStringLiteral("Login"));
    testsupport::tap(fields[0]);
    testsupport::settle();
    EXPECT_EQ(checks.count, 1) << "the form was sent again before its answer";
    EXPECT_EQ(fields[0]->text(), values[0]);
    EXPECT_EQ(fields[1]->text(), values[1]);
    EXPECT_EQ(editing(), fields[1]) << "the caret moved while the form was sent";
    EXPECT_EQ(testsupport::drawnIn(window(), fields[1]), sent);

    sharer->pendingForm()->endSending();
    testsupport::typeText(window(), QStringLiteral("2"));
    EXPECT_EQ(fields[1]->text(), values[1] + QStringLiteral("2"));
    pressReturn();
    EXPECT_EQ(checks.count, 2);
}

// While the form is sent, Escape gives the sending up as its Cancel does: the form stays, takes
// keys again, and Return sends it once more.
TEST_P(PstFormControllerTest, EscapeWhileSendingGivesItUpAndLeavesTheForm) {
    const QStringList values = {QStringLiteral("ann@example.com"), QStringLiteral("pw")};
    ASSERT_EQ(fields.size(), values.size());
    testsupport::typeText(window(), values[0]);
    testsupport::pressTab(window());
    testsupport::typeText(window(), values[1]);
    pressReturn();
    ASSERT_EQ(checks.count, 1);
    const QPointer<PstFormController> form = sharer->pendingForm();
    ASSERT_TRUE(form->isSending());

    testsupport::pressKey(window(), Qt::Key_Escape);
    testsupport::settle();
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(form->isSending()) << "Escape left the form locked";
    EXPECT_TRUE(testsupport::isShown(form->view())) << "Escape closed the form";
    EXPECT_EQ(sharer->pendingForm(), form);
    EXPECT_EQ(editing(), fields[1]);
    testsupport::typeText(window(), QStringLiteral("2"));
    EXPECT_EQ(fields[1]->text(), values[1] + QStringLiteral("2"));
    pressReturn();
    EXPECT_EQ(checks.count, 2);
    EXPECT_EQ(checks.values, QStringList({values[0], values[1] + QStringLiteral("2")}));
}

// Escape held while the form is sent gives the sending up once, however the desktop sends the
// repeats; pressed again with nothing out it is the fields' key and closes nothing. Cancel tapped
// twice gives up, then closes the form as it does when nothing is out.
TEST_P(PstFormControllerTest, EscapeHeldOrCancelTwiceGivesUpOnceThenCancelCloses) {
    for (const testsupport::Repeats sent :
         {testsupport::Repeats::Marked, testsupport::Repeats::Unmarked}) {
        SCOPED_TRACE(sent == testsupport::Repeats::Marked ? "marked repeats" : "unmarked repeats");
        const QPointer<PstFormController> form = sharer->pendingForm();
        ASSERT_FALSE(form.isNull());
        const int before = checks.count;
        pressReturn();
        pressReturn();
        ASSERT_EQ(checks.count, before + 1);
        ASSERT_TRUE(form->isSending());
        testsupport::holdKey(window(), Qt::Key_Escape, 4, {}, sent);
        testsupport::settle();
        ASSERT_FALSE(form.isNull()) << "held Escape closed the form";
        EXPECT_FALSE(form->isSending());
        EXPECT_TRUE(testsupport::isShown(form->view()));
        testsupport::pressKey(window(), Qt::Key_Escape);
        testsupport::settle();
        ASSERT_FALSE(form.isNull()) << "Escape with nothing out closed the form";
        EXPECT_TRUE(testsupport::isShown(form->view()));
        EXPECT_EQ(sharer->pendingForm(), form);
        EXPECT_EQ(checks.count, before + 1);
    }

    const QPointer<PstFormController> form = sharer->pendingForm();
    pressReturn();
    ASSERT_TRUE(form->isSending());
    sharetest::tapBarButton(window(), QStringLiteral("Cancel"));
    testsupport::settle();
    ASSERT_FALSE(form.isNull()) << "Cancel while sending closed the form";
    EXPECT_FALSE(form->isSending());
    EXPECT_TRUE(testsupport::isShown(form->view()));
    sharetest::tapBarButton(window(), QStringLiteral("Cancel"));
    testsupport::settle();
    EXPECT_TRUE(form.isNull() || !testsupport::isShown(form->view()))
        << "the second Cancel left the form";
    EXPECT_EQ(sharer->pendingForm(), nullptr);
}

// The lowest window pixel row holding dark ink (text) within the view, or -1.
int lowestInkRow(const QImage& drawn, const platform::View* view, qreal scale) {
    const QRectF rect = view->convertRectToView(view->bounds(), nullptr);
    const QRect pixels =
        QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect() & drawn.rect();
    for (int y = pixels.bottom(); y >= pixels.top(); --y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (drawn.pixelColor(x, y).lightness() < 110) {
                return y;
            }
        }
    }
    return -1;
}

TEST_P(PstFormControllerTest, TypedTextSitsOnTheLabelsBaseline) {
    // Capitals without descenders end on the baseline, as the first label's letters do.
    testsupport::typeText(window(), QStringLiteral("HELM"));
    ASSERT_FALSE(labels[0].contains(QRegularExpression(QStringLiteral("[gjpqy]"))));
    platform::View* label = testsupport::findViewWithText(window()->windowView(), labels[0]);
    ASSERT_NE(label, nullptr);
    const QImage drawn = window()->grab().toImage();
    const int labelBaseline = lowestInkRow(drawn, label, window()->scale());
    const int fieldBaseline = lowestInkRow(drawn, fields[0], window()->scale());
    ASSERT_GE(labelBaseline, 0);
    ASSERT_GE(fieldBaseline, 0) << "the typed text is not drawn";
    // A pixel apart is the rounding of two font sizes.
    EXPECT_NEAR(fieldBaseline, labelBaseline, 1) << "window pixel rows of the two baselines";
}

INSTANTIATE_TEST_SUITE_P(Forms, PstFormControllerTest, testsupport::atEveryScale(kForms),
                         testsupport::SweepName());

}  // namespace

/*
 * Tests the shared modal presenter, which puts a sheet controller's view on top of a host
 * controller's view and animates its entry and exit by type. The fixture makes a fresh host as the
 * window's root and builds sheets owned by that host with a fixed frame. A sheet counts as shown
 * when its view is the host view's last subview. The presenter is a process-wide singleton, so
 * teardown empties it before the host goes and no test inherits a sheet. The cases cover missing
 * arguments, each animation type, replacement, dismissal timing, ownership and keyboard focus at
 * each window scale.
 */
#include "shell/widgets/PubPresentModalMng.h"

#include <gtest/gtest.h>

#include "platform/ui/Animation.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "support/KeyboardHelpers.h"
#include "support/PlatformTest.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

using platform::Animation;
using platform::View;
using platform::ViewController;

namespace {

// Expected travel of the cover-vertical type: the sheet enters drawn this far below its frame and
// leaves translated by it. For example, its centre starts at y 330 + 460 = 790.
constexpr qreal kApplicationFrameHeight = 460;
// The resting frame that every case must return to once animations finish; its bottom edge, 200 +
// 260 = 460, meets kApplicationFrameHeight.
const QRectF kSheetFrame(0, 200, 320, 260);

class PubPresentModalMngTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The host has no parent; TearDown deletes it.
        m_host = new ViewController;
        window()->setRootViewController(m_host);
    }
    // The presenter outlives the test: leave it empty.
    void TearDown() override {
        // Several tests turn instant animation off and never restore it, so it is turned back on
        // here, before the presenter is emptied.
        Animation::setInstant(true);
        presenter().removeCurController();
        // Every sheet from makeSheet is a child of the host, so those sheets go with it.
        delete m_host;
        UiTest::TearDown();
    }

    static PubPresentModalMng& presenter() {
        return PubPresentModalMng::sharedPubPresentModalMng();
    }
    ViewController* host() const { return m_host; }
    // A sheet owned by the host, so the test can still look at it after its removal.
    ViewController* makeSheet() const {
        auto* sheet = new ViewController(m_host);
        sheet->view()->setFrame(kSheetFrame);
        return sheet;
    }
    // Both conditions are needed: a sheet attached to the host but lying under another subview
    // does not count as shown.
    bool isShown(ViewController* sheet) const {
        return sheet->view()->superview() == m_host->view() &&
               m_host->view()->subviews().constLast() == sheet->view();
    }

private:
    ViewController* m_host = nullptr;
};

TEST_F(PubPresentModalMngTest, OnePresenterThatIgnoresMissingControllers) {
    EXPECT_EQ(&presenter(), &PubPresentModalMng::sharedPubPresentModalMng());
    ViewController* sheet = makeSheet();
    // A null sheet and a null host are both ignored; neither case changes the current controller
    // or attaches the sheet.
    presenter().persentControllerOnControllerWithAnimation(nullptr, host(), 0);
    presenter().persentControllerOnControllerWithAnimation(sheet, nullptr, 0);
    EXPECT_EQ(presenter().curController(), nullptr);
    EXPECT_EQ(sheet->view()->superview(), nullptr);
    presenter().dismissControler(1);  // nothing shown: nothing happens
    presenter().removeCurController();
    EXPECT_EQ(presenter().curController(), nullptr);
}

// Out-of-range types, such as 5 and -1, behave like None: no animation runs and the sheet is drawn
// at rest at once.
TEST_F(PubPresentModalMngTest, EachTypeEntersFromItsStartAndRestsInTheSheetsFrame) {
    struct Case {
        int type;
        qreal startOffsetY;  // where the sheet is drawn when it enters
        qreal startAlpha;
        bool animates;
    };
    const Case cases[] = {
        {PubPresentModalMngAnimType_None, 0, 1, false},
        {PubPresentModalMngAnimType_CoverVertical, kApplicationFrameHeight, 1, true},
        {PubPresentModalMngAnimType_CrossDissolve, 0, 0, true},
        {5, 0, 1, false},
        {-1, 0, 1, false},
    };
    // Real animations let the test read the entry's start state before finishAll completes it.
    Animation::setInstant(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ViewController* sheet = makeSheet();
        presenter().persentControllerOnControllerWithAnimation(sheet, host(), c.type);
        EXPECT_EQ(presenter().curController(), sheet);
        EXPECT_TRUE(isShown(sheet));
        // Only the animated types leave an animation running right after presenting.
        EXPECT_EQ(Animation::runningCount() > 0, c.animates);
        // The presentation centre is where the sheet is drawn mid-animation. For cover-vertical it
        // is (160, 330 + 460) = (160, 790); for the other types it is the frame's centre (160,
        // 330).
        EXPECT_EQ(sheet->view()->presentationCenter(),
                  kSheetFrame.center() + QPointF(0, c.startOffsetY));
        EXPECT_EQ(sheet->view()->presentationAlpha(), c.startAlpha);
        Animation::finishAll();
        // After finishing, every type leaves the model frame equal to kSheetFrame and alpha at 1,
        // whatever it started from.
        EXPECT_EQ(sheet->view()->frame(), kSheetFrame);
        EXPECT_EQ(sheet->view()->presentationCenter(), kSheetFrame.center());
        EXPECT_EQ(sheet->view()->alpha(), 1.0);
    }
}

TEST_F(PubPresentModalMngTest, ASecondSheetReplacesTheFirstAtOnce) {
    ViewController* first = makeSheet();
    ViewController* second = makeSheet();
    presenter().persentControllerOnControllerWithAnimation(first, host(), 2);
    testsupport::settle();
    // Presenting over a current sheet removes the old one at once, with no exit animation, which
    // is why first has no superview straight away.
    presenter().persentControllerOnControllerWithAnimation(second, host(), 0);
    EXPECT_EQ(presenter().curController(), second);
    EXPECT_TRUE(isShown(second));
    EXPECT_EQ(first->view()->superview(), nullptr);
    // A count of exactly one guards against the view being added twice.
    EXPECT_EQ(host()->view()->subviews().count(second->view()), 1);

    // Showing the current sheet again keeps it alive and shown once.
    presenter().persentControllerOnControllerWithAnimation(second, host(), 0);
    EXPECT_EQ(presenter().curController(), second);
    EXPECT_EQ(host()->view()->subviews().count(second->view()), 1);
}

TEST_F(PubPresentModalMngTest, DismissalRemovesAtOnceOrWhenTheExitEnds) {
    struct Case {
        int type;
        bool waitsForAnimation;
        qreal endOffsetY;
        qreal endAlpha;
    };
    const Case cases[] = {
        {PubPresentModalMngAnimType_None, false, 0, 1},
        {PubPresentModalMngAnimType_CoverVertical, true, kApplicationFrameHeight, 1},
        {PubPresentModalMngAnimType_CrossDissolve, true, 0, 0},
        {7, false, 0, 1},
    };
    Animation::setInstant(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ViewController* sheet = makeSheet();
        presenter().persentControllerOnControllerWithAnimation(sheet, host(), 0);
        presenter().dismissControler(c.type);
        // The animated types keep the sheet shown and current until their exit ends; the other
        // types remove it during the call.
        EXPECT_EQ(isShown(sheet), c.waitsForAnimation);
        EXPECT_EQ(presenter().curController() == sheet, c.waitsForAnimation);
        Animation::finishAll();
        testsupport::settle();
        EXPECT_EQ(sheet->view()->superview(), nullptr);
        EXPECT_EQ(presenter().curController(), nullptr);
        // The exit's end state is kept after removal. Cover-vertical leaves the frame at (0, 660,
        // 320, 260), and cross-dissolve leaves alpha at 0.
        EXPECT_EQ(sheet->view()->frame(), kSheetFrame.translated(0, c.endOffsetY));
        EXPECT_EQ(sheet->view()->alpha(), c.endAlpha);
        presenter().dismissControler(c.type);  // a second dismissal does nothing
        EXPECT_EQ(presenter().curController(), nullptr);
    }
}

// The end of an animated dismissal used to remove whatever sheet was current by then.
TEST_F(PubPresentModalMngTest, AnAnimatedDismissalNeverRemovesASheetShownMeanwhile) {
    for (int type :
         {PubPresentModalMngAnimType_CoverVertical, PubPresentModalMngAnimType_CrossDissolve}) {
        SCOPED_TRACE(type);
        ViewController* leaving = makeSheet();
        ViewController* next = makeSheet();
        // Presented without animation, so the animated dismissal below is the only thing still
        // running when next arrives.
        presenter().persentControllerOnControllerWithAnimation(leaving, host(), 0);
        presenter().dismissControler(type);
        // Arrives before the leaving sheet's exit completes; that completion must not remove this
        // sheet.
        presenter().persentControllerOnControllerWithAnimation(next, host(), 0);
        testsupport::settle();  // the exit's completion runs now
        EXPECT_EQ(presenter().curController(), next);
        EXPECT_TRUE(isShown(next));
        EXPECT_EQ(leaving->view()->superview(), nullptr);

        // The same sheet shown again while its own exit runs stays too.
        presenter().dismissControler(type);
        presenter().persentControllerOnControllerWithAnimation(next, host(), 0);
        testsupport::settle();
        EXPECT_EQ(presenter().curController(), next);
        EXPECT_TRUE(isShown(next));
        // Empties the presenter so the next type starts with nothing current.
        presenter().removeCurController();
    }
}

TEST_F(PubPresentModalMngTest, AnUnownedSheetLivesWhileShownAndAnOwnedOneStaysWithItsOwner) {
    // QPointer turns null when the object is deleted, which is how the test observes the release.
    QPointer<ViewController> unowned = new ViewController;
    presenter().persentControllerOnControllerWithAnimation(unowned, host(), 0);
    testsupport::settle();
    ASSERT_TRUE(unowned);
    // Dismissing an unowned sheet releases it once events settle; an owned one keeps its parent.
    presenter().dismissControler(0);
    testsupport::settle();
    EXPECT_FALSE(unowned) << "released with its removal";

    ViewController* owned = makeSheet();
    presenter().persentControllerOnControllerWithAnimation(owned, host(), 0);
    presenter().removeCurController();
    testsupport::settle();
    EXPECT_EQ(owned->parent(), host());

    // A sheet its owner deletes while shown is forgotten.
    presenter().persentControllerOnControllerWithAnimation(owned, host(), 0);
    // Deleting the shown sheet clears the current controller; the dismissal that follows must then
    // do nothing.
    delete owned;
    EXPECT_EQ(presenter().curController(), nullptr);
    presenter().dismissControler(1);
}

// While the sheet shows, the keys go to it: typed text and Tab never reach the screen it covers,
// whose field keeps what it held, drawn as before. At every scale the window draws at.
class PubPresentModalMngKeysTest : public PubPresentModalMngTest,
                                   public ::testing::WithParamInterface<double> {};

TEST_P(PubPresentModalMngKeysTest, KeysGoToTheSheetNotTheScreenBeneath) {
    // Each instantiation runs at one of the checked window scales.
    window()->setScale(GetParam());
    host()->view()->setBackgroundColor(Qt::white);
    auto* beneath = new platform::TextField(QRectF(20, 60, 280, 31));
    beneath->setBorderStyle(platform::TextBorderStyle::RoundedRect);
    beneath->setText(QStringLiteral("beneath"));
    host()->view()->addSubview(beneath);
    ASSERT_TRUE(beneath->becomeFirstResponder());
    testsupport::settle();
    // Captured before the sheet appears, so the drawing after dismissal can be compared pixel for
    // pixel.
    const QImage before = testsupport::drawnIn(window(), beneath);

    ViewController* sheet = makeSheet();
    auto* inSheet = new platform::TextField(QRectF(20, 20, 280, 31));
    sheet->view()->addSubview(inSheet);
    presenter().persentControllerOnControllerWithAnimation(sheet, host(), 1);
    testsupport::settle();
    // If these keys reached the field beneath, End and Backspace would leave "beneat" and typing
    // would make it "beneatxy".
    testsupport::pressKey(window(), Qt::Key_End);
    testsupport::pressKey(window(), Qt::Key_Backspace);
    testsupport::typeText(window(), QStringLiteral("xy"));
    EXPECT_EQ(beneath->text(), QStringLiteral("beneath"));
    // Tab must move focus into the sheet's field, not to another stop on the covered screen.
    testsupport::pressTab(window());
    EXPECT_TRUE(inSheet->isFirstResponder()) << "Tab did not reach the sheet's field";
    testsupport::typeText(window(), QStringLiteral("in"));
    EXPECT_EQ(inSheet->text(), QStringLiteral("in"));
    EXPECT_EQ(beneath->text(), QStringLiteral("beneath"));

    presenter().dismissControler(1);
    testsupport::settle();
    testsupport::pressTab(window());
    EXPECT_TRUE(beneath->isFirstResponder()) << "uncovered, the screen's field is a Tab stop again";
    // The covered field must be drawn exactly as before, at this scale too.
    EXPECT_EQ(testsupport::drawnIn(window(), beneath), before);
}

// Test names come from scaleName, one per checked scale.
INSTANTIATE_TEST_SUITE_P(Scales, PubPresentModalMngKeysTest,
                         ::testing::ValuesIn(testsupport::kCheckedScales),
                         [](const auto& info) { return testsupport::scaleName(info.param); });

}  // namespace

/*
 * Tests NavigationController: the stack of view controllers, the order of appearance callbacks,
 * ownership of popped controllers, bar and toolbar hiding, the back button, bar items and delegate
 * calls. The fixture makes a root controller "A" that records its callbacks into a shared log, and
 * it sets the navigation controller as the window's root. Tests change the stack, call
 * testsupport::settle(), then compare the log, the stack, the bar's item titles and frames in
 * window coordinates. The expected frames follow from a 320 by 480 window whose top 20 points stay
 * outside the content, under a 44-point bar.
 */
#include "platform/ui/NavigationController.h"

#include <QPointer>
#include <functional>

#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarButtonView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/ControllerHelpers.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::BarButtonItem;
using platform::NavigationController;
using platform::View;
using platform::ViewController;
using testsupport::RecordingController;

namespace {

// A navigation controller with the root screen "A" at the bottom, shown as the window's root.
class NavigationControllerTest : public testsupport::UiTest {
public:
    // The log is cleared after the controller is shown, so the root's own load and appearance
    // callbacks are not part of any test's expectations.
    void SetUp() override {
        UiTest::SetUp();
        a = new RecordingController("A", &log);
        navigation = new NavigationController(a);
        window()->setRootViewController(navigation);
        log.clear();
    }
    void TearDown() override {
        // navigation is a QPointer, so if a test has already deleted the controller this is delete
        // of nullptr, which does nothing.
        delete navigation.data();
        UiTest::TearDown();
    }

    RecordingController* make(const QString& name) { return new RecordingController(name, &log); }
    // Converts the view's bounds with a null target view; every expected rect compared against the
    // result is in the 320 by 480 window's coordinates.
    QRectF frameInWindow(ViewController* controller) {
        return controller->view()->convertRectToView(controller->view()->bounds(), nullptr);
    }
    QStringList barTitles() {
        QStringList titles;
        // Titles of the bar's items from bottom to top, which should match the stack of controller
        // titles.
        for (platform::NavigationItem* item : navigation->navigationBar()->items()) {
            titles.append(item->title());
        }
        return titles;
    }

    QStringList log;
    QPointer<RecordingController> a;
    QPointer<NavigationController> navigation;
};

// Records what the navigation controller's delegate hears.
class RecordingDelegate : public platform::NavigationControllerDelegate {
public:
    // Each delegate call is appended as "willShow X" or "didShow X" using the controller's title.
    QStringList heard;
    void navigationControllerWillShowViewControllerAnimated(NavigationController*,
                                                            ViewController* controller,
                                                            bool) override {
        heard.append("willShow " + controller->title());
    }
    void navigationControllerDidShowViewControllerAnimated(NavigationController*,
                                                           ViewController* controller,
                                                           bool) override {
        heard.append("didShow " + controller->title());
    }
};

}  // namespace

TEST_F(NavigationControllerTest, RootScreenAppearsInsideTheContentArea) {
    EXPECT_EQ(navigation->viewControllers(), QList<ViewController*>({a.data()}));
    EXPECT_EQ(navigation->topViewController(), a);
    EXPECT_EQ(navigation->visibleViewController(), a);
    EXPECT_EQ(a->navigationController(), navigation);
    EXPECT_EQ(a->parentViewController(), navigation);
    EXPECT_EQ(a->QObject::parent(), navigation);
    // The content sits below the bar: 20 + 44 = 64 from the top, leaving 480 - 64 = 416.
    EXPECT_EQ(frameInWindow(a), QRectF(0, 64, 320, 416));
    EXPECT_EQ(barTitles(), QStringList({"A"}));
    EXPECT_TRUE(navigation->toolbar()->isHidden());
    EXPECT_EQ(navigation->navigationBar()->backButton(), nullptr);
}

TEST_F(NavigationControllerTest, StackChangesDeliverEachCallbackOnceInOrder) {
    struct Case {
        const char* name;
        QStringList stackBefore;  // pushed on A before, not animated
        std::function<void(NavigationControllerTest&)> change;
        QStringList expected;
        QStringList stackAfter;
    };
    // In every change the new top is loaded first, then the old top's willDisappear, the new top's
    // willAppear, the old top's didDisappear and the new top's didAppear, whether animated or not.
    const QList<Case> cases = {
        {"push",
         {},
         [](NavigationControllerTest& t) {
             t.navigation->pushViewControllerAnimated(t.make("B"), true);
         },
         {"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"},
         {"A", "B"}},
        {"push without animation",
         {},
         [](NavigationControllerTest& t) {
             t.navigation->pushViewControllerAnimated(t.make("B"), false);
         },
         {"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"},
         {"A", "B"}},
        {"pop",
         {"B"},
         [](NavigationControllerTest& t) { t.navigation->popViewControllerAnimated(true); },
         {"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"},
         {"A"}},
        {"pop to root skips the middle",
         {"B", "C"},
         [](NavigationControllerTest& t) { t.navigation->popToRootViewControllerAnimated(true); },
         {"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"},
         {"A"}},
        {"pop to a screen in the middle",
         {"B", "C", "D"},
         [](NavigationControllerTest& t) {
             // Index 1 is B in the stack A, B, C, D; C is removed without any callbacks, since
             // only D was showing.
             t.navigation->popToViewControllerAnimated(t.navigation->viewControllers()[1], true);
         },
         {"D.willDisappear", "B.willAppear", "D.didDisappear", "B.didAppear"},
         {"A", "B"}},
        {"set a new stack",
         {"B"},
         [](NavigationControllerTest& t) {
             // A stays at the bottom while B is replaced by the new controller E, which is loaded
             // before the callbacks run.
             t.navigation->setViewControllersAnimated({t.a.data(), t.make("E")}, true);
         },
         {"E.load", "B.willDisappear", "E.willAppear", "B.didDisappear", "E.didAppear"},
         {"A", "E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the root alone and builds its stack without animation, and the log
        // is cleared after settle() so only the change itself is recorded.
        navigation->popToRootViewControllerAnimated(false);
        for (const QString& name : c.stackBefore) {
            navigation->pushViewControllerAnimated(make(name), false);
        }
        testsupport::settle();
        log.clear();
        c.change(*this);
        testsupport::settle();
        EXPECT_EQ(log, c.expected);
        QStringList stack;
        for (ViewController* controller : navigation->viewControllers()) {
            stack.append(controller->title());
        }
        EXPECT_EQ(stack, c.stackAfter);
        EXPECT_EQ(barTitles(), c.stackAfter);
        // Only the top screen's view stays, in the content area.
        ViewController* top = navigation->topViewController();
        EXPECT_EQ(top->view()->window(), window());
        EXPECT_EQ(frameInWindow(top), QRectF(0, 64, 320, 416));
        // Every controller below the top is either not loaded yet or has a view outside the
        // window.
        for (ViewController* below : navigation->viewControllers().mid(0, stack.size() - 1)) {
            EXPECT_TRUE(!below->isViewLoaded() || !below->view()->window())
                << below->title().toStdString();
        }
    }
}

TEST_F(NavigationControllerTest, PoppedControllersAreDeletedUnlessClaimed) {
    QPointer<RecordingController> b = make("B");
    QPointer<RecordingController> c = make("C");
    navigation->pushViewControllerAnimated(b, false);
    navigation->pushViewControllerAnimated(c, false);

    EXPECT_EQ(navigation->popViewControllerAnimated(true), c);
    QObject keeper;
    // C is not claimed, and after settle() the pointer shows it has been deleted; B is reparented
    // to keeper before that and survives.
    ViewController* popped = navigation->popViewControllerAnimated(false);
    ASSERT_EQ(popped, b);
    popped->setParent(&keeper);
    testsupport::settle();
    EXPECT_TRUE(c.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(b->navigationController(), nullptr);
    // A claimed controller is fully detached: it has no navigation controller and its view has no
    // superview.
    EXPECT_EQ(b->view()->superview(), nullptr);

    // A popped controller can go straight onto the stack again.
    navigation->pushViewControllerAnimated(b, false);
    EXPECT_EQ(navigation->topViewController(), b);
    // Pushing it again makes the navigation controller its parent, so keeper, destroyed when the
    // test ends, no longer owns it.
    EXPECT_EQ(b->QObject::parent(), navigation);
}

TEST_F(NavigationControllerTest, BadStackChangesAreRefused) {
    LogCapture capture;
    // The root can never be popped: pop returns nullptr and pop to root returns an empty list.
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr);
    EXPECT_TRUE(navigation->popToRootViewControllerAnimated(true).isEmpty());
    navigation->pushViewControllerAnimated(a, true);  // already on the stack
    navigation->pushViewControllerAnimated(nullptr, true);
    RecordingController stranger("stranger", &log);
    EXPECT_TRUE(navigation->popToViewControllerAnimated(&stranger, true).isEmpty());
    // The five refused calls leave three captured log lines, the stack stays just A, and no
    // controller receives a callback.
    EXPECT_EQ(capture.lines().size(), 3);
    EXPECT_EQ(navigation->viewControllers(), QList<ViewController*>({a.data()}));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(NavigationControllerTest, HidingTheBarsChangesTheContentFrame) {
    struct Case {
        bool barHidden;
        bool toolbarHidden;
        QRectF frame;
    };
    // Both bars hidden: 480 - 20 = 460 tall from y 20. Both shown: 416 - 44 = 372 under the bar.
    // Each hidden bar gives its 44 points back to the content.
    const Case cases[] = {
        {true, true, QRectF(0, 20, 320, 460)},
        {false, false, QRectF(0, 64, 320, 372)},
        {true, false, QRectF(0, 20, 320, 416)},
        {false, true, QRectF(0, 64, 320, 416)},
    };
    // Each case starts from the state left by the one before, so several transitions between
    // combinations are tested, first without animation and then with it.
    for (bool animated : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QString("bar %1 toolbar %2 animated %3")
                             .arg(c.barHidden)
                             .arg(c.toolbarHidden)
                             .arg(animated)
                             .toStdString());
            navigation->setNavigationBarHiddenAnimated(c.barHidden, animated);
            navigation->setToolbarHiddenAnimated(c.toolbarHidden, animated);
            testsupport::settle();
            EXPECT_EQ(frameInWindow(a), c.frame);
            EXPECT_EQ(navigation->navigationBar()->isHidden(), c.barHidden);
            EXPECT_EQ(navigation->toolbar()->isHidden(), c.toolbarHidden);
        }
    }
    // The setting holds for screens pushed later.
    navigation->setNavigationBarHidden(true);
    navigation->setToolbarHidden(true);
    auto* b = make("B");
    navigation->pushViewControllerAnimated(b, true);
    testsupport::settle();
    // B is pushed after both bars were hidden and gets the full 460-point area.
    EXPECT_EQ(frameInWindow(b), QRectF(0, 20, 320, 460));
}

TEST_F(NavigationControllerTest, BackButtonShowsThePreviousTitleAndPops) {
    auto* b = make("B");
    navigation->pushViewControllerAnimated(b, true);
    testsupport::settle();
    platform::BarButtonView* back = navigation->navigationBar()->backButton();
    ASSERT_NE(back, nullptr);
    // The back button shows the title of the screen below.
    EXPECT_EQ(back->displayedText(), "A");
    EXPECT_NE(testsupport::findViewWithText(navigation->navigationBar(), "B"), nullptr);

    log.clear();
    testsupport::tap(back);
    EXPECT_EQ(navigation->topViewController(), a);
    // Tapping back gives the same callbacks as a pop.
    EXPECT_EQ(log,
              QStringList({"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
    EXPECT_EQ(navigation->navigationBar()->backButton(), nullptr);
}

TEST_F(NavigationControllerTest, BackButtonTitleFollowsThePreviousItem) {
    struct Case {
        QString previousTitle;
        QString backItemTitle;
        bool hides;
        QString shown;  // empty: no back button
    };
    // The previous screen's title is used; an empty title shows "Back"; the previous item's back
    // bar button item overrides both; and hidesBackButton on the new top removes the button.
    const Case cases[] = {
        {"Albums", "", false, "Albums"},
        {"", "", false, "Back"},
        {"Albums", "Done", false, "Done"},
        {"Albums", "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // The stack goes back to the root before each case, so previous and next become the only
        // screens above A.
        navigation->popToRootViewControllerAnimated(false);
        auto* previous = new ViewController;
        previous->setTitle(c.previousTitle);
        if (!c.backItemTitle.isEmpty()) {
            previous->navigationItem()->setBackBarButtonItem(
                new BarButtonItem(c.backItemTitle, BarButtonItem::Style::Bordered));
        }
        auto* next = new ViewController;
        next->navigationItem()->setHidesBackButton(c.hides);
        navigation->pushViewControllerAnimated(previous, false);
        navigation->pushViewControllerAnimated(next, false);
        platform::BarButtonView* back = navigation->navigationBar()->backButton();
        if (c.shown.isEmpty()) {
            EXPECT_EQ(back, nullptr);
        } else {
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->displayedText(), c.shown);
        }
    }
}

TEST_F(NavigationControllerTest, BarItemsRunTheirActionsWhenTapped) {
    int edits = 0;
    int cancels = 0;
    auto* edit = new BarButtonItem(BarButtonItem::SystemItem::Edit);
    // A null target means the action keeps running.
    edit->setTargetAction(nullptr, [&edits] { ++edits; });
    auto* cancel = new BarButtonItem("cancel", BarButtonItem::Style::Bordered);
    {
        QObject target;
        // This target lives only inside the block; once it is destroyed, tapping the button no
        // longer runs the action.
        cancel->setTargetAction(&target, [&cancels] { ++cancels; });
        a->navigationItem()->setRightBarButtonItem(edit);
        a->navigationItem()->setLeftBarButtonItem(cancel);
        testsupport::tap(testsupport::findViewWithText(navigation->navigationBar(), "Edit"));
        testsupport::tap(testsupport::findViewWithText(navigation->navigationBar(), "cancel"));
        EXPECT_EQ(edits, 1);
        EXPECT_EQ(cancels, 1);
    }
    // The action's target is gone: nothing runs.
    testsupport::tap(testsupport::findViewWithText(navigation->navigationBar(), "cancel"));
    EXPECT_EQ(cancels, 1);

    // A disabled item ignores taps; re-enabling it redraws the bar.
    edit->setEnabled(false);
    testsupport::tap(testsupport::findViewWithText(navigation->navigationBar(), "Edit"));
    // The disabled item's tap did not count.
    EXPECT_EQ(edits, 1);
    edit->setEnabled(true);
    testsupport::tap(testsupport::findViewWithText(navigation->navigationBar(), "Edit"));
    EXPECT_EQ(edits, 2);

    // A left item takes the back button's place.
    auto* b = make("B");
    b->navigationItem()->setLeftBarButtonItem(
        new BarButtonItem("Close", BarButtonItem::Style::Bordered));
    navigation->pushViewControllerAnimated(b, false);
    // A left bar button item on the new top replaces the back button.
    EXPECT_EQ(navigation->navigationBar()->backButton(), nullptr);
    EXPECT_NE(testsupport::findViewWithText(navigation->navigationBar(), "Close"), nullptr);
}

TEST_F(NavigationControllerTest, TitleChangesShowAtOnce) {
    a->setTitle("Renamed");
    EXPECT_NE(testsupport::findViewWithText(navigation->navigationBar(), "Renamed"), nullptr);
    EXPECT_EQ(testsupport::findViewWithText(navigation->navigationBar(), "A"), nullptr);
    auto* titleView = new View(QRectF(0, 0, 150, 30));
    a->navigationItem()->setTitleView(titleView);
    // The title view goes in a container inside the bar, is centred at 320 / 2, and replaces the
    // title text.
    EXPECT_EQ(titleView->superview()->superview(), navigation->navigationBar());
    EXPECT_EQ(titleView->frame().center().x(), 160);
    EXPECT_EQ(testsupport::findViewWithText(navigation->navigationBar(), "Renamed"), nullptr);
}

TEST_F(NavigationControllerTest, DelegateHearsWillShowBeforeAppearanceEnds) {
    RecordingDelegate delegate;
    navigation->setDelegate(&delegate);
    auto* b = make("B");
    navigation->pushViewControllerAnimated(b, true);
    // willShow arrives during the push call itself, before settle(); didShow only arrives after
    // it.
    EXPECT_EQ(delegate.heard, QStringList({"willShow B"}));
    testsupport::settle();
    EXPECT_EQ(delegate.heard, QStringList({"willShow B", "didShow B"}));
    navigation->popViewControllerAnimated(true);
    testsupport::settle();
    EXPECT_EQ(delegate.heard.mid(2), QStringList({"willShow A", "didShow A"}));
    // The delegate is a local object and must not outlive its registration, since the navigation
    // controller lasts until teardown.
    navigation->setDelegate(nullptr);
}

TEST_F(NavigationControllerTest, PushBeforeTheViewExistsShowsTheTopLater) {
    QStringList ownLog;
    auto* first = new RecordingController("first", &ownLog);
    NavigationController offscreen(first);
    auto* second = new RecordingController("second", &ownLog);
    // The container has no view yet, so pushing records the stack without loading anything or
    // firing callbacks.
    offscreen.pushViewControllerAnimated(second, true);
    EXPECT_FALSE(offscreen.isViewLoaded());
    EXPECT_TRUE(ownLog.isEmpty()) << "nothing appears before the container is shown";
    // Loading the container's view loads only the top screen's view.
    offscreen.view();
    EXPECT_TRUE(second->isViewLoaded());
    EXPECT_FALSE(first->isViewLoaded()) << "covered screens load when they come back";
    // The back button takes its text from the covered screen's title without loading that screen's
    // view.
    EXPECT_EQ(offscreen.navigationBar()->backButton()->displayedText(), "first");
}

TEST_F(NavigationControllerTest, VisibleControllerIsThePresentedOne) {
    auto* modal = new ViewController;
    a->presentModalViewControllerAnimated(modal, false);
    // The modal is presented from A, so it is the visible controller while A stays on top of the
    // stack.
    EXPECT_EQ(navigation->visibleViewController(), modal);
    EXPECT_EQ(navigation->topViewController(), a);
    navigation->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(navigation->visibleViewController(), a);
}

TEST_F(NavigationControllerTest, DeletedScreenLeavesTheStack) {
    auto* b = make("B");
    navigation->pushViewControllerAnimated(b, false);
    // Deleting a pushed controller takes it off the stack and the bar, and A's view is shown
    // again.
    delete b;
    EXPECT_EQ(navigation->topViewController(), a);
    EXPECT_EQ(barTitles(), QStringList({"A"}));
    EXPECT_EQ(a->view()->window(), window());
}

TEST_F(NavigationControllerTest, PopDuringThePushStillCallsEachOnce) {
    // Turning instant animation off keeps the push in progress when the pop is requested; it is
    // turned back on before settle().
    platform::Animation::setInstant(false);
    QPointer<RecordingController> b = make("B");
    navigation->pushViewControllerAnimated(b, true);
    navigation->popViewControllerAnimated(true);
    platform::Animation::setInstant(true);
    testsupport::settle();
    // The interrupted push never delivers A.didDisappear or B.didAppear, so each controller ends
    // with balanced callbacks: A disappears and reappears, and B appears and disappears once.
    EXPECT_EQ(log, QStringList({"B.load", "A.willDisappear", "B.willAppear", "B.willDisappear",
                                "A.willAppear", "B.didDisappear", "A.didAppear"}));
    EXPECT_EQ(frameInWindow(a), QRectF(0, 64, 320, 416));
    // B was popped and not claimed, so it is deleted.
    EXPECT_TRUE(b.isNull());
}

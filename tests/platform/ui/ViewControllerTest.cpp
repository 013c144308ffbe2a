/*
 * Tests for ViewController view loading and modal presentation. The fixture makes a
 * RecordingController named "root" the window's root controller. Every recording controller
 * appends "name.callback" entries to log, which is cleared after setup so tests see only their own
 * callbacks. Modal tests compare log before and after settle, which lets animations finish and
 * separates will- from did-callbacks. They also check who presents, who owns and when a dismissed
 * controller is deleted: nested, container, status-bar, invalid, deleted and completion cases.
 * inWindow tells whether a controller's view is currently shown in the test window.
 */
#include "platform/ui/ViewController.h"

#include <QPointer>

#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/StatusBarView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/ControllerHelpers.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::Animation;
using platform::View;
using platform::ViewController;
using testsupport::RecordingController;
using Style = platform::ViewController::ModalTransitionStyle;

namespace {

// A window whose root screen is "root"; `log` collects every controller's callbacks.
class ViewControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = new RecordingController("root", &log);
        window()->setRootViewController(root);
        log.clear();
    }
    void TearDown() override {
        // root is a QPointer, so if a test deleted it, data() is null and the delete does nothing.
        delete root.data();
        UiTest::TearDown();
    }

    bool inWindow(ViewController* controller) {
        // isViewLoaded is checked first because calling view() loads the view, which would change
        // the state being tested.
        return controller && controller->isViewLoaded() && controller->view()->window() == window();
    }

    QStringList log;
    QPointer<RecordingController> root;
};

class CustomViewController : public ViewController {
public:
    // Kept so the test can check that view() returns the view loadView built.
    View* made = nullptr;
    int loads = 0;

protected:
    void loadView() override {
        made = new View(QRectF(0, 0, 100, 50));
        setView(made);
    }
    void viewDidLoad() override { ++loads; }
};

class NoViewController : public ViewController {
protected:
    // Sets no view. The test expects view() to return one anyway and to log "loadView made no
    // view".
    void loadView() override {}
};

}  // namespace

TEST_F(ViewControllerTest, ViewIsMadeOnFirstUseOnly) {
    RecordingController plain("plain", &log);
    plain.setTitle("Title");
    EXPECT_FALSE(plain.isViewLoaded());
    EXPECT_EQ(plain.navigationItem()->title(), "Title");
    // Reading the navigation item's title must not trigger loading.
    EXPECT_FALSE(plain.isViewLoaded()) << "the navigation item must not load the view";

    View* view = plain.view();
    EXPECT_TRUE(plain.isViewLoaded());
    EXPECT_EQ(plain.view(), view);
    // A second view() call returns the same view and does not run loading again.
    EXPECT_EQ(plain.loadCount(), 1);
    // The view's QObject parent is the controller.
    EXPECT_EQ(view->QObject::parent(), &plain);
    // The default view fills the application frame and follows its superview.
    EXPECT_EQ(view->frame(), window()->applicationFrame());
    EXPECT_EQ(view->autoresizingMask(), View::FlexibleWidth | View::FlexibleHeight);

    CustomViewController custom;
    EXPECT_EQ(custom.view(), custom.made);
    EXPECT_EQ(custom.loads, 1);

    LogCapture capture;
    NoViewController broken;
    ASSERT_NE(broken.view(), nullptr);
    EXPECT_TRUE(capture.contains("loadView made no view"));
}

TEST_F(ViewControllerTest, RootControllerAppearsOnceWhenTheWindowShowsIt) {
    QStringList own;
    RecordingController first("first", &own);
    // Replacing the root: the new one loads and appears, and the old root gets both disappear
    // callbacks.
    window()->setRootViewController(&first);
    EXPECT_EQ(own, QStringList({"first.load", "first.willAppear", "first.didAppear"}));
    EXPECT_EQ(log, QStringList({"root.willDisappear", "root.didDisappear"}));
    // Appearing again without disappearing first changes nothing.
    first.beginAppearanceTransition(true, false);
    first.endAppearanceTransition();
    EXPECT_EQ(own.size(), 3);
    // Puts root back before the stack object first is destroyed at the end of the test.
    window()->setRootViewController(root);
}

// Runs the presentation test once for each transition style listed in the instantiation below.
class ModalTransitionTest : public ViewControllerTest,
                            public ::testing::WithParamInterface<Style> {};

TEST_P(ModalTransitionTest, PresentAndDismissDeliverEachCallbackOnceInOrder) {
    QPointer<RecordingController> modal = new RecordingController("modal", &log);
    modal->setModalTransitionStyle(GetParam());
    root->presentModalViewControllerAnimated(modal, true);
    // Before settle, only the will-callbacks have run. load comes first because the modal's view
    // is needed before it can appear.
    EXPECT_EQ(log, QStringList({"modal.load", "root.willDisappear", "modal.willAppear"}));
    testsupport::settle();
    EXPECT_EQ(log, QStringList({"modal.load", "root.willDisappear", "modal.willAppear",
                                "root.didDisappear", "modal.didAppear"}));
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(root->modalViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_EQ(modal->QObject::parent(), root);
    EXPECT_TRUE(inWindow(modal));
    // The covered screen's view is removed from the window while the modal is shown.
    EXPECT_FALSE(inWindow(root)) << "the covered screen leaves the window";
    EXPECT_EQ(modal->view()->frame(), window()->applicationFrame());
    // After settle, the transform and alpha the animation changed are back at identity and 1.
    EXPECT_EQ(modal->view()->viewTransform(), QTransform());
    EXPECT_EQ(modal->view()->alpha(), 1.0);

    log.clear();
    modal->dismissModalViewControllerAnimated(true);  // dismissing itself
    EXPECT_EQ(log, QStringList({"modal.willDisappear", "root.willAppear"}));
    testsupport::settle();
    EXPECT_EQ(log, QStringList({"modal.willDisappear", "root.willAppear", "modal.didDisappear",
                                "root.didAppear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(inWindow(root));
    EXPECT_EQ(root->view()->frame(), window()->applicationFrame());
    EXPECT_EQ(root->view()->viewTransform(), QTransform());
    // The modal was parented to root. After dismissal, with no other parent set, it is deleted.
    EXPECT_TRUE(modal.isNull()) << "a dismissed controller nobody claimed is deleted";
}

INSTANTIATE_TEST_SUITE_P(EachStyle, ModalTransitionTest,
                         ::testing::Values(Style::CoverVertical, Style::FlipHorizontal,
                                           Style::CrossDissolve),
                         [](const ::testing::TestParamInfo<Style>& info) -> std::string {
                             switch (info.param) {
                                 case Style::CoverVertical:
                                     return "CoverVertical";
                                 case Style::FlipHorizontal:
                                     return "FlipHorizontal";
                                 case Style::CrossDissolve:
                                     return "CrossDissolve";
                             }
                             // Used only for a style outside the three cases, named by its index.
                             return "Style" + std::to_string(info.index);
                         });

TEST_F(ViewControllerTest, TransitionsStartFromWhereEachStyleStarts) {
    struct Case {
        Style style;
        std::function<void(View* covered, View* incoming)> check;
    };
    const QList<Case> cases = {
        {Style::CoverVertical,
         [](View*, View* in) { EXPECT_NEAR(in->presentationCenter().y(), 250 + 480, 1); }},
        {Style::CrossDissolve,
         [](View*, View* in) { EXPECT_NEAR(in->presentationAlpha(), 0, 0.05); }},
        {Style::FlipHorizontal,
         [](View* covered, View* in) {
             // The incoming screen waits folded while the covered one folds away.
             EXPECT_LT(in->presentationTransform().m11(), 0.01);
             EXPECT_GT(covered->presentationTransform().m11(), 0.9);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        // Animations run in real time here, so the presentation values checked next are those at
        // the animation's start.
        Animation::setInstant(false);
        auto* modal = new ViewController;
        modal->setModalTransitionStyle(c.style);
        root->presentModalViewControllerAnimated(modal, true);
        c.check(root->view(), modal->view());
        Animation::setInstant(true);  // finishes what runs
        testsupport::settle();
        EXPECT_EQ(modal->view()->frame(), window()->applicationFrame());
        EXPECT_EQ(modal->view()->presentationTransform(), QTransform());
        // An unanimated dismissal returns to root before the next style is tried.
        root->dismissModalViewControllerAnimated(false);
        testsupport::settle();
        EXPECT_TRUE(inWindow(root));
    }
}

TEST_F(ViewControllerTest, NestedModalsDismissedFromTheBottomRemoveAllAbove) {
    QPointer<RecordingController> first = new RecordingController("first", &log);
    QPointer<RecordingController> second = new RecordingController("second", &log);
    root->presentModalViewControllerAnimated(first, true);
    testsupport::settle();
    first->presentModalViewControllerAnimated(second, true);
    testsupport::settle();
    EXPECT_EQ(second->presentingViewController(), first);
    EXPECT_FALSE(inWindow(first));

    log.clear();
    // Dismissing from root removes every modal above it, not just the first.
    root->dismissModalViewControllerAnimated(true);
    testsupport::settle();
    // The one in the middle was covered already: it hears nothing.
    EXPECT_EQ(log, QStringList({"second.willDisappear", "root.willAppear", "second.didDisappear",
                                "root.didAppear"}));
    EXPECT_TRUE(inWindow(root));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

TEST_F(ViewControllerTest, PresenterDismissesOnlyWhatItPresents) {
    auto* first = new RecordingController("first", &log);
    QPointer<RecordingController> second = new RecordingController("second", &log);
    root->presentModalViewControllerAnimated(first, false);
    first->presentModalViewControllerAnimated(second, false);
    log.clear();
    // first dismisses only what it presented, second. Unanimated, so all four callbacks arrive
    // before any settle, and root still presents first.
    first->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(log, QStringList({"second.willDisappear", "first.willAppear", "second.didDisappear",
                                "first.didAppear"}));
    EXPECT_EQ(root->presentedViewController(), first);
    EXPECT_TRUE(inWindow(first));
    // second is checked only after settle, which gives a deferred deletion time to run.
    testsupport::settle();
    EXPECT_TRUE(second.isNull());
}

TEST_F(ViewControllerTest, ChildrenPresentThroughTheirContainer) {
    QStringList navLog;
    auto* inner = new RecordingController("inner", &navLog);
    auto* navigation = new platform::NavigationController(inner);
    window()->setRootViewController(navigation);
    navLog.clear();

    auto* modal = new RecordingController("modal", &navLog);
    inner->presentModalViewControllerAnimated(modal, true);
    testsupport::settle();
    // Presenting from inside a navigation controller makes the container the presenter. inner
    // still reports the modal as presented.
    EXPECT_EQ(modal->presentingViewController(), navigation);
    EXPECT_EQ(inner->presentedViewController(), modal);
    EXPECT_EQ(navLog, QStringList({"modal.load", "inner.willDisappear", "modal.willAppear",
                                   "inner.didDisappear", "modal.didAppear"}));
    // Dismissing from the child of the presenter dismisses what the container presents.
    navLog.clear();
    inner->dismissModalViewControllerAnimated(true);
    testsupport::settle();
    EXPECT_EQ(navLog, QStringList({"modal.willDisappear", "inner.willAppear", "modal.didDisappear",
                                   "inner.didAppear"}));
    // root is restored before the navigation controller is deleted, so the window never keeps a
    // deleted root.
    window()->setRootViewController(root);
    delete navigation;
}

TEST_F(ViewControllerTest, ModalCoversTheWholeScreenWhileTheStatusBarIsHidden) {
    window()->setStatusBarHidden(true);
    auto* modal = new ViewController;
    root->presentModalViewControllerAnimated(modal, false);
    // With the status bar hidden, the modal fills the whole 320 by 480 screen instead of the
    // application frame.
    EXPECT_EQ(modal->view()->frame(), QRectF(0, 0, 320, 480));
    // Below the status bar's layer, above the covered screen.
    const auto& layers = window()->windowView()->subviews();
    // A lower index in subviews means the modal's view is drawn beneath the status bar view.
    EXPECT_LT(layers.indexOf(modal->view()),
              layers.indexOf(static_cast<View*>(window()->statusBarView())));
}

TEST_F(ViewControllerTest, BadPresentationsAreRefusedAndLogged) {
    LogCapture capture;
    auto* modal = new ViewController;
    root->presentModalViewControllerAnimated(modal, false);
    capture.clear();

    root->presentModalViewControllerAnimated(modal, false);  // already shown
    root->presentModalViewControllerAnimated(root, false);   // itself
    root->presentModalViewControllerAnimated(nullptr, false);
    // Each of the three refused calls logs one line, and the modal stays presented by root.
    EXPECT_EQ(capture.lines().size(), 3);
    EXPECT_EQ(modal->presentingViewController(), root);

    modal->dismissModalViewControllerAnimated(false);
    capture.clear();
    // A second dismissal with nothing presented logs "nothing to dismiss" and leaves root in the
    // window.
    root->dismissModalViewControllerAnimated(false);  // nothing left to dismiss
    EXPECT_TRUE(capture.contains("nothing to dismiss"));
    EXPECT_TRUE(inWindow(root));
}

TEST_F(ViewControllerTest, DismissedControllerSurvivesWhenReparentedAtOnce) {
    QObject keeper;
    QPointer<RecordingController> modal = new RecordingController("modal", &log);
    root->presentModalViewControllerAnimated(modal, false);
    modal->dismissModalViewControllerAnimated(false);
    // Reparenting right after dismissal, before settle, means the controller is no longer
    // unclaimed, so it is not deleted.
    modal->setParent(&keeper);
    testsupport::settle();
    ASSERT_FALSE(modal.isNull());
    // It can be shown again.
    root->presentModalViewControllerAnimated(modal, false);
    EXPECT_TRUE(inWindow(modal));
    root->dismissModalViewControllerAnimated(false);
}

TEST_F(ViewControllerTest, DeletingAPresentedControllerBringsThePresenterBack) {
    LogCapture capture;
    auto* modal = new RecordingController("modal", &log);
    root->presentModalViewControllerAnimated(modal, false);
    log.clear();
    delete modal;
    // Deleting the presented controller directly gives root both appear callbacks at once and
    // clears its presented controller.
    EXPECT_EQ(log, QStringList({"root.willAppear", "root.didAppear"}));
    EXPECT_TRUE(inWindow(root));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ViewControllerTest, StoredFlagsAndOrientation) {
    ViewController controller;
    EXPECT_EQ(controller.modalTransitionStyle(), Style::CoverVertical);
    controller.setHidesBottomBarWhenPushed(true);
    controller.setWantsFullScreenLayout(true);
    EXPECT_TRUE(controller.hidesBottomBarWhenPushed());
    EXPECT_TRUE(controller.wantsFullScreenLayout());
    EXPECT_EQ(controller.interfaceOrientation(), ViewController::InterfaceOrientation::Portrait);
    controller.didReceiveMemoryWarning();
    // A memory warning leaves an unloaded view unloaded.
    EXPECT_FALSE(controller.isViewLoaded()) << "memory warnings never touch views";
}

TEST_F(ViewControllerTest, DismissWhilePresentingStillCallsEachOnce) {
    Animation::setInstant(false);
    QPointer<RecordingController> modal = new RecordingController("modal", &log);
    root->presentModalViewControllerAnimated(modal, true);
    // The dismissal starts while the presentation is still animating. After settle, each callback
    // has still run only once.
    modal->dismissModalViewControllerAnimated(true);
    Animation::setInstant(true);
    testsupport::settle();
    EXPECT_EQ(log, QStringList({"modal.load", "root.willDisappear", "modal.willAppear",
                                "modal.willDisappear", "root.willAppear", "modal.didDisappear",
                                "root.didAppear"}));
    EXPECT_TRUE(inWindow(root));
    // The presentation that was cut short leaves no transform on root's view.
    EXPECT_EQ(root->view()->viewTransform(), QTransform());
    EXPECT_TRUE(modal.isNull());
}

TEST_F(ViewControllerTest, CompletionsRunAfterTheCallbacks) {
    auto* modal = new RecordingController("modal", &log);
    root->presentViewControllerAnimatedCompletion(modal, true, [this] { log.append("presented"); });
    testsupport::settle();
    EXPECT_EQ(log.last(), "presented");
    // Six entries: load, root's two disappear callbacks, modal's two appear callbacks, then
    // "presented" last.
    EXPECT_EQ(log.size(), 6);
    modal->dismissViewControllerAnimatedCompletion(true, [this] { log.append("dismissed"); });
    testsupport::settle();
    // mid(6) skips the presentation's entries. The dismissal's completion also comes after all
    // four of its callbacks.
    EXPECT_EQ(log.mid(6), QStringList({"modal.willDisappear", "root.willAppear",
                                       "modal.didDisappear", "root.didAppear", "dismissed"}));
}

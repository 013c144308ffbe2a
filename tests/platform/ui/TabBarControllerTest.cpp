/*
 * Checks TabBarController with three tabs, where B sits inside a NavigationController.
 * RecordingController writes each load and appearance callback into the shared log, so tests can
 * compare the exact order of calls. The fixture makes the controllers, makes the tab controller
 * the window's root, and then clears the log so that setup calls do not count. QPointer members
 * let the tests see which controllers have been destroyed.
 */
#include "platform/ui/TabBarController.h"

#include <QPointer>

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/ControllerHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::TabBar;
using platform::TabBarController;
using platform::ViewController;
using testsupport::RecordingController;

namespace {

// Tabs A, B (inside a navigation controller) and C, shown as the window's root.
class TabBarControllerTest : public testsupport::UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        a = new RecordingController("A", &log);
        b = new RecordingController("B", &log);
        c = new RecordingController("C", &log);
        a->setTitle("Alpha");
        b->setTitle("Beta");
        c->setTitle("Gamma");
        tabs = new TabBarController;
        // B goes in wrapped, so its tab shows the navigation controller while the item and
        // tabBarController() still come from B.
        tabs->setViewControllers({a, new platform::NavigationController(b), c});
        window()->setRootViewController(tabs);
        // Setup has already loaded and shown A, and clearing here keeps those callbacks out of
        // every test's expectations.
        log.clear();
    }
    void TearDown() override {
        // data() is null if the controller has already been destroyed, and deleting a null pointer
        // does nothing.
        delete tabs.data();
        UiTest::TearDown();
    }

    QStringList barTitles() const {
        QStringList titles;
        for (int i = 0; i < tabs->tabBar()->items().size(); ++i) {
            titles.append(tabs->tabBar()->titleLabelAtIndex(i)->text());
        }
        return titles;
    }
    void tapTab(int index) {
        // The item rect is in tab bar coordinates, and that matches the view tapAt is given.
        testsupport::tapAt(tabs->tabBar(), tabs->tabBar()->rectForItemAtIndex(index).center());
    }

    QStringList log;
    // These are guarded pointers, so the last test can check that tabs left out were destroyed
    // rather than left dangling.
    QPointer<RecordingController> a;
    QPointer<RecordingController> b;
    QPointer<RecordingController> c;
    QPointer<TabBarController> tabs;
};

TEST_F(TabBarControllerTest, FirstTabFillsTheSpaceAboveTheBar) {
    EXPECT_EQ(tabs->selectedViewController(), a);
    EXPECT_EQ(a->tabBarController(), tabs);
    EXPECT_EQ(b->tabBarController(), tabs);  // through its navigation controller
    EXPECT_EQ(a->view()->convertRectToView(a->view()->bounds(), nullptr),
              QRectF(0, 20, 320, 460 - TabBar::kHeight));
    EXPECT_EQ(tabs->tabBar()->convertRectToView(tabs->tabBar()->bounds(), nullptr),
              QRectF(0, 480 - TabBar::kHeight, 320, TabBar::kHeight));
    // A navigation controller shows its root screen's item.
    EXPECT_EQ(barTitles(), QStringList({"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(tabs->tabBar()->selectedIndex(), 0);
    EXPECT_FALSE(b->isViewLoaded());  // a tab never chosen is not loaded
}

TEST_F(TabBarControllerTest, ChoosingATabSwapsScreensWithTheirCallbacks) {
    tapTab(2);
    EXPECT_EQ(tabs->selectedViewController(), c);
    EXPECT_EQ(tabs->tabBar()->selectedIndex(), 2);
    EXPECT_EQ(log, QStringList({"A.willDisappear", "A.didDisappear", "C.load", "C.willAppear",
                                "C.didAppear"}));
    // The screen that was left is taken out of the window, and only the chosen screen's view is in
    // it.
    EXPECT_FALSE(a->view()->window());
    EXPECT_TRUE(c->view()->window());

    log.clear();
    tapTab(2);  // the chosen tab again: nothing
    // A controller that is not one of the tabs is ignored: C stays chosen and no callbacks are
    // logged.
    tabs->setSelectedViewController(new RecordingController("X", &log, tabs));  // not a tab
    EXPECT_EQ(tabs->selectedViewController(), c);
    EXPECT_TRUE(log.isEmpty());

    // Choosing in code runs the same callbacks as a tap. B loads only now, on its first showing,
    // through its navigation controller.
    tabs->setSelectedIndex(1);
    EXPECT_EQ(log, QStringList({"C.willDisappear", "C.didDisappear", "B.load", "B.willAppear",
                                "B.didAppear"}));
}

TEST_F(TabBarControllerTest, TabScreenAppearancesReachOnlyTheChosenTab) {
    auto* cover = new ViewController;
    // Covering and uncovering the tabs makes A disappear and then reappear. B and C, which are not
    // chosen, get no callbacks.
    tabs->presentModalViewControllerAnimated(cover, false);
    tabs->dismissModalViewControllerAnimated(false);
    testsupport::settle();
    EXPECT_EQ(log,
              QStringList({"A.willDisappear", "A.didDisappear", "A.willAppear", "A.didAppear"}));
}

TEST_F(TabBarControllerTest, ItemsFollowTitlesAndTabsLeftOutGo) {
    c->setTitle("Delta");
    EXPECT_EQ(barTitles(), QStringList({"Alpha", "Beta", "Delta"}));
    tabs->setSelectedIndex(2);
    // Dropping the chosen tab moves the choice to the first tab. The tabs left out are checked
    // only after settle, so their deletion may happen after this call returns.
    tabs->setViewControllers({a});
    EXPECT_EQ(tabs->selectedViewController(), a);  // the chosen tab went: the first is chosen
    EXPECT_EQ(barTitles(), QStringList({"Alpha"}));
    testsupport::settle();
    EXPECT_TRUE(c.isNull());
    EXPECT_TRUE(b.isNull());
}

}  // namespace

// Every text of the shell's screens fits its place, and every control of them shows, at each window
// scale: the settings screens, the lock screen, the rating prompt and the loading overlay, filled
// as a user meets them.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "shell/lock/SecurityViewController.h"
#include "shell/notices/RateMeUtility.h"
#include "shell/settings/PubSettingController.h"
#include "shell/storage/AlbumSettingDO.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "shell/widgets/PubLoadingView.h"
#include "support/AlertHelpers.h"
#include "support/PlatformTest.h"
#include "support/ShownControls.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

namespace {

using platform::View;
using testsupport::settle;

// Fixture whose methods each open one screen as a user reaches it and return the view that the
// sweep checks. Every screen is presented over the same lazily shown root, and each opener settles
// the event loop before returning, so layout is finished before anything is measured.
class ShellScreens : public testsupport::UiTest {
public:
    // The settings screen as the home screen opens it, with the lock on (so every row shows).
    platform::NavigationController* openSettings() {
        // Fresh setting, album and runtime objects replace whatever an earlier scenario left in
        // the shared cache, so every run starts from default settings.
        PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
        cache.setSettingDO(std::make_shared<PubSettingDO>());
        cache.setAlbumSettingDO(std::make_shared<AlbumSettingDO>());
        cache.setRuntimeStatusDO(std::make_shared<RuntimeStatusDO>());
        // Both setters report success; if either fails, the screen would open without the rows the
        // lock adds.
        EXPECT_TRUE(cache.settingDO()->setProtectPass(QStringLiteral("1234")));
        EXPECT_TRUE(cache.settingDO()->setHasPassProtect(true));
        // Kept in a member so the scenarios can reach its table after it has been pushed.
        settings = new PubSettingController;
        auto* navigation = new platform::NavigationController(settings);
        root()->presentModalViewControllerAnimated(navigation, false);
        settle();
        return navigation;
    }
    // The settings screen after a tap on one of its rows.
    View* openFromSettings(int section, int row) {
        platform::NavigationController* navigation = openSettings();
        // The row is scrolled to the middle first, so that it has a laid-out cell on screen to
        // tap.
        platform::TableView* table = settings->tableview();
        table->scrollToRowAtIndexPathAtScrollPositionAnimated(
            {section, row}, platform::TableViewScrollPosition::Middle, false);
        settle();
        testsupport::tap(table->cellForRowAtIndexPath({section, row}));
        settle();
        // The navigation's view is returned rather than the pushed screen, so the bar and the
        // pushed content are checked together.
        return navigation->view();
    }
    // The mode is a member pointer, and it is called before presenting, so the screen first
    // appears already in that mode.
    View* openLockScreen(void (SecurityViewController::*mode)()) {
        auto* lock = new SecurityViewController;
        (lock->*mode)();
        root()->presentModalViewControllerAnimated(lock, false);
        settle();
        return lock->view();
    }
    // Made and shown on first use only. Scenarios that present nothing of their own still call it,
    // so a shown root exists under their alert or overlay.
    platform::ViewController* root() {
        if (!m_root) {
            m_root = showRoot(new platform::ViewController);
        }
        return m_root;
    }
    void setScale(double scale) { window()->setScale(scale); }

    // Null until openSettings runs. Only scenarios that opened settings may use it.
    PubSettingController* settings = nullptr;

private:
    platform::ViewController* m_root = nullptr;
};

using Screen = testsupport::SweptScreen<ShellScreens>;

// Each entry pairs a scenario name with a builder that runs on the fixture and returns the view
// whose texts and controls are checked. The same names key the expected exceptions further down.
const Screen kScreens[] = {
    {"Settings", [](ShellScreens& s) { return s.openSettings()->view(); }},
    {"SettingsAtTheEnd",
     [](ShellScreens& s) {
         View* shown = s.openSettings()->view();
         // Scrolled to the bottom after opening, so that rows laid out only at the end of the list
         // are measured too.
         s.settings->tableview()->scrollToRowAtIndexPathAtScrollPositionAnimated(
             {PubSettingController::InfoSection, 0}, platform::TableViewScrollPosition::Bottom,
             false);
         settle();
         return shown;
     }},
    {"PhotoSizeList",
     [](ShellScreens& s) { return s.openFromSettings(PubSettingController::PhotoSection, 0); }},
    {"AlbumLayoutList",
     [](ShellScreens& s) { return s.openFromSettings(PubSettingController::AlbumSection, 0); }},
    {"AlbumOrderList",
     [](ShellScreens& s) { return s.openFromSettings(PubSettingController::AlbumSection, 1); }},
    {"VersionScreen",
     [](ShellScreens& s) { return s.openFromSettings(PubSettingController::InfoSection, 0); }},
    {"NewPassword",
     [](ShellScreens& s) { return s.openLockScreen(&SecurityViewController::showToNewPass); }},
    {"VerifyPassword",
     [](ShellScreens& s) { return s.openLockScreen(&SecurityViewController::showToVerifyPass); }},
    {"ChangePassword",
     [](ShellScreens& s) { return s.openLockScreen(&SecurityViewController::showToModifyPass); }},
    {"RatingPrompt",
     [](ShellScreens& s) -> View* {
         s.root();
         RateMeUtility::shareRateMeUtility().showRateAlert();
         settle();
         // The alert itself is checked, not the screen beneath it.
         return testsupport::visibleAlert();
     }},
    {"LoadingWithSpinner",
     [](ShellScreens& s) -> View* {
         s.root();
         // The loading view is a shared single instance. It is returned itself, and TearDown
         // dismisses it.
         PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
         loading.showMessageWithIndicator(QStringLiteral("Loading…"));
         return &loading;
     }},
    {"LoadingWithProgress",
     [](ShellScreens& s) -> View* {
         s.root();
         PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
         // A longer message than the spinner case, paired with the progress bar.
         loading.showMessageWithProgressBar(QStringLiteral("Saving the photo to the album…"));
         return &loading;
     }},
};

// Joins the fixture with the sweep parameter. TearDown clears what the scenarios leave
// process-wide before the base fixture tears down.
class ShellScreenTextFit : public ShellScreens, public testsupport::Sweep<ShellScreens> {
protected:
    void TearDown() override {
        PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
        // Answered with button 0 until none is visible, so no alert from this scenario stays up
        // into the next one.
        while (testsupport::visibleAlert()) {
            testsupport::answerAlert(0);
        }
        ShellScreens::TearDown();
    }
};

TEST_P(ShellScreenTextFit, EveryTextFitsItsPlace) {
    // Runs the text-fit check on the view built by the scenario that GetParam selects.
    testsupport::expectTextsFit<ShellScreens>(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screens, ShellScreenTextFit, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());

// A separate suite, so the control check gets its own instance per scenario while reusing the same
// TearDown.
class ShellScreenControls : public ShellScreenTextFit {};

TEST_P(ShellScreenControls, EveryControlShows) {
    // The loading view keeps its OK button out of its tree while it shows no message to confirm.
    testsupport::expectControlsShown<ShellScreens>(
        *this, GetParam(),
        {{"LoadingWithSpinner", "\"OK\": is not in the view tree"},
         {"LoadingWithProgress", "\"OK\": is not in the view tree"}});
}

INSTANTIATE_TEST_SUITE_P(Screens, ShellScreenControls, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());

}  // namespace

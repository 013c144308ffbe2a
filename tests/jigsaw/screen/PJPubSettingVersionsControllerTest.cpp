/*
 * Presents the version screen in a navigation controller over a plain root and checks what it
 * shows. It hides the bar, is titled Version, shows the package version in its one row and refuses
 * selection of that row. Its own back button closes the whole presentation.
 */
#include "jigsaw/screen/PJPubSettingVersionsController.h"

#include <gtest/gtest.h>

#include "jigsaw/screen/ScreenTestSupport.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "shell/notices/MakerSettings.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::NavigationController;
using platform::ViewController;

namespace {

using PJPubSettingVersionsControllerTest = testsupport::UiTest;

TEST_F(PJPubSettingVersionsControllerTest, ShowsTheVersionUnchangedAndBackCloses) {
    auto* root = showRoot(new ViewController);
    auto* about = new PJPubSettingVersionsController;
    auto* navigation = new NavigationController(about);
    root->presentModalViewControllerAnimated(navigation, false);
    testsupport::settle();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_EQ(about->titleLabel()->text(), QStringLiteral("Version"));
    // The row the table shows (asking the data source for one would make a cell nobody owns).
    platform::TableViewCell* row =
        about->tableView()->cellForRowAtIndexPath(platform::IndexPath{0, 0});
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->detailTextLabel()->text(), MakerSettings::packageVersion());
    // The row only displays the version, so its selection is refused.
    EXPECT_FALSE(
        about->tableViewWillSelectRowAtIndexPath(about->tableView(), platform::IndexPath{0, 0}));

    testsupport::tap(about->backButton());
    // Back dismisses the presented navigation controller rather than popping within it, so the
    // root ends with nothing presented.
    EXPECT_TRUE(jigsawtest::waitFor([root] { return root->presentedViewController() == nullptr; }));
}

}  // namespace

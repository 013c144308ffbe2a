// A sharer's configure page in the share dialog, driven through its table as the user does: Login
// signs in and heads the table with the user's name, Logout takes both away again, and the follow
// row is there only for a signed-in sharer that can follow, its switch following and unfollowing.
#include "share/container/SharedConfigureTableViewController.h"

#include <QPointer>

#include <gtest/gtest.h>

#include "platform/core/Bundle.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "share/services/PstSharer.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::IndexPath;
using platform::localizedString;

// A sharer whose sign-in is a tap: it signs in at once as "Ann Example".
class TapSharer : public PstSharer {
public:
    // m_canFollow decides whether the page gets a follow row and whether FollowingUserName returns
    // an account.
    explicit TapSharer(bool canFollow) : m_canFollow(canFollow) {}
    QString sharerTitle() const override { return QStringLiteral("Tap Service"); }
    QString sharerId() const override { return QStringLiteral("PstTapSharer"); }
    bool canFollow() const override { return m_canFollow; }
    // The account name is given only when the sharer can follow; otherwise it is an empty string.
    QString FollowingUserName() const override {
        return m_canFollow ? QStringLiteral("Quivra") : QString();
    }
    bool haveUserInfo() const override { return true; }
    bool isAuthorized() override { return m_signedIn; }
    // Signs in at once, with no dialog: it counts the prompt, stores user "7" named "Ann Example",
    // and reports the finished sign-in through authorizDidFinish. The page's Login row depends on
    // that report.
    void promptAuthorization() override {
        ++prompts;
        m_signedIn = true;
        PstUser user;
        user.setUserID(QStringLiteral("7"));
        user.setUserName(QStringLiteral("Ann Example"));
        setUser(user);
        authorizDidFinish();
    }
    // Local sign-in state is cleared before the base logout runs, so anything the base logout
    // triggers already sees the sharer as signed out.
    void logout() override {
        m_signedIn = false;
        setUser(std::nullopt);
        PstSharer::logout();
    }
    // Each call is recorded in order in follows. The base call stays because isFollow is not
    // overridden here, and the tests read isFollow.
    void follow() override {
        follows << true;
        PstSharer::follow();
    }
    void unfollow() override {
        follows << false;
        PstSharer::unfollow();
    }

    // Public so the tests can check how many sign-in prompts ran and the order of follow and
    // unfollow calls.
    int prompts = 0;
    QList<bool> follows;

private:
    bool m_canFollow;
    bool m_signedIn = false;
};

class SharedConfigureTableViewControllerTest : public testsupport::UiTest {
protected:
    // Signing in marks the tap sharer as picked (see the Login test), so the flag is reset to keep
    // it from leaking into later tests.
    void TearDown() override {
        PstSharer::setCanShare(QStringLiteral("PstTapSharer"), false);
        UiTest::TearDown();
    }
    // The page for `sharer`, pushed onto a stack shown in the window.
    SharedConfigureTableViewController* openPage(PstSharer* sharer) {
        // A placeholder root is shown first so the page is pushed onto the stack rather than being
        // the root. Settling lets the push and layout finish before the page is read.
        auto* stack = showRoot(new platform::NavigationController(new platform::ViewController));
        auto* page = new SharedConfigureTableViewController;
        page->setSharer(sharer);
        stack->pushViewControllerAnimated(page, false);
        testsupport::settle();
        return page;
    }
    // Returns row 0 of the given section; each section the tests read holds one row. It gives null
    // when the section has no row.
    static platform::TableViewCell* row(SharedConfigureTableViewController* page, int section) {
        return page->tableView()->cellForRowAtIndexPath(
            IndexPath::indexPathForRowInSection(0, section));
    }
    static QString rowText(SharedConfigureTableViewController* page, int section) {
        platform::TableViewCell* cell = row(page, section);
        // A missing row reads as "<no row>", so an absent row fails the text comparison instead of
        // dereferencing null.
        return cell ? cell->textLabel()->text() : QStringLiteral("<no row>");
    }
};

TEST_F(SharedConfigureTableViewControllerTest, LoginSignsInAndLogoutTakesTheNameAway) {
    TapSharer sharer(false);
    SharedConfigureTableViewController* page = openPage(&sharer);
    EXPECT_EQ(page->title(), QStringLiteral("Tap Service"));
    // setSharer makes the page the sharer's delegate, which the last test relies on.
    EXPECT_EQ(sharer.shareDelegate(), page);
    ASSERT_EQ(page->tableView()->numberOfSections(), 1);
    EXPECT_EQ(rowText(page, 0), localizedString(QStringLiteral("Login")));
    // Before sign-in there is no table header, because there is no user name to show.
    EXPECT_EQ(page->tableView()->tableHeaderView(), nullptr);

    testsupport::tap(row(page, 0));
    EXPECT_EQ(sharer.prompts, 1);
    EXPECT_TRUE(PstSharer::canShare(QStringLiteral("PstTapSharer")));  // picked once signed in
    EXPECT_EQ(rowText(page, 0), localizedString(QStringLiteral("Logout")));
    ASSERT_NE(page->tableView()->tableHeaderView(), nullptr);
    // The name label is two spaces, the localized "Username", a colon and the user's name.
    EXPECT_EQ(page->userNameLabel()->text(),
              QStringLiteral("  %1: Ann Example").arg(localizedString(QStringLiteral("Username"))));
    EXPECT_TRUE(testsupport::isShown(page->userNameLabel()));
    // One section, because this sharer was built with canFollow false.
    EXPECT_EQ(page->tableView()->numberOfSections(), 1);  // this service cannot follow

    testsupport::tap(row(page, 0));
    EXPECT_FALSE(sharer.isAuthorized());
    EXPECT_EQ(sharer.prompts, 1);  // Logout asks nothing
    EXPECT_EQ(rowText(page, 0), localizedString(QStringLiteral("Login")));
    EXPECT_EQ(page->tableView()->tableHeaderView(), nullptr);
    EXPECT_TRUE(page->userNameLabel()->text().isEmpty());
}

TEST_F(SharedConfigureTableViewControllerTest, TheFollowRowIsForASignedInSharerThatCanFollow) {
    TapSharer sharer(true);
    SharedConfigureTableViewController* page = openPage(&sharer);
    // The sharer can follow, but the follow section needs a sign-in as well.
    EXPECT_EQ(page->tableView()->numberOfSections(), 1);  // not signed in yet

    testsupport::tap(row(page, 0));
    ASSERT_EQ(page->tableView()->numberOfSections(), 2);
    // The row text is "Follow @" followed by the sharer's FollowingUserName.
    EXPECT_EQ(rowText(page, 1), QStringLiteral("Follow @Quivra"));
    // The switch is the row's accessory view; qobject_cast gives null if the accessory is anything
    // else, which the next line catches.
    auto* toggle = qobject_cast<platform::Switch*>(row(page, 1)->accessoryView());
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isOn());

    // Each tap on the switch calls follow or unfollow exactly once, so the recorded list grows one
    // entry per tap.
    testsupport::tap(toggle);
    EXPECT_EQ(sharer.follows, QList<bool>{true});
    EXPECT_TRUE(sharer.isFollow());
    testsupport::tap(toggle);
    EXPECT_EQ(sharer.follows, (QList<bool>{true, false}));
    EXPECT_FALSE(sharer.isFollow());

    // Signed out, the row goes with the sign-in.
    testsupport::tap(row(page, 0));
    EXPECT_EQ(page->tableView()->numberOfSections(), 1);
}

TEST_F(SharedConfigureTableViewControllerTest, ThePageLetsGoOfTheSharerWhenItGoes) {
    TapSharer sharer(false);
    QPointer<SharedConfigureTableViewController> page = openPage(&sharer);
    ASSERT_EQ(sharer.shareDelegate(), page.data());
    // Going back pops the page; settling lets the pop finish before the page is deleted.
    page->goBack();
    testsupport::settle();
    // If popping had already deleted the page, the QPointer is null and deleting null does
    // nothing, so the test covers both cases.
    delete page.data();
    EXPECT_EQ(sharer.shareDelegate(), nullptr);
    // With no delegate left, authorize must still complete the sign-in without reaching the
    // deleted page.
    sharer.authorize();  // reaches no page
    EXPECT_TRUE(sharer.isAuthorized());
}

}  // namespace

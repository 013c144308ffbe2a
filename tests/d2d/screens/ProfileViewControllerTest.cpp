/*
 * Checks that ProfileViewController saves the typed name and the chosen gender to the store,
 * reading them back through D2DLogicService rather than from the page. SetUp opens the window,
 * stretches the activity indicator's hide delay and loads the view, so the fields and buttons
 * exist and each save's result text stays readable afterwards. Tests change the page through its
 * change handlers or by tapping its buttons, then save, and check the stored value, what the page
 * shows and the indicator's message. TearDown closes the shared sqlite wrapper after each test.
 */
#include "d2d/screens/ProfileViewController.h"

#include <gtest/gtest.h>

#include "d2d/store/D2DLogicService.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "platform/core/Bundle.h"
#include "platform/services/DeviceFacts.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/widgets/PstActivityIndicator.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

class ProfileViewControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window();
        // 600000 ms keeps the indicator on screen long after a save, so indicatorText still finds
        // its sub-message when the expectations run.
        PstActivityIndicator::currentIndicator()->setHideDelayMs(600000);
        profile.view();
    }
    void TearDown() override {
        // Closed before the base teardown so no database handle is left open from one test into
        // the next.
        D2DSqliteWrapper::getInstense().close();
        UiTest::TearDown();
    }

    // What the activity display says once done (the text under the check mark).
    static QString indicatorText() {
        PstActivityIndicator* indicator = PstActivityIndicator::existingIndicator();
        // With no indicator or no label the result is an empty string, so a save that showed
        // nothing fails the comparison instead of dereferencing null.
        if (!indicator || !indicator->subMessageLabel()) {
            return {};
        }
        return indicator->subMessageLabel()->text();
    }

    // A fresh D2DLogicService reads the stored record, so this sees what the save wrote and not
    // the page's own copy.
    static QString storedName() { return D2DLogicService().getSelfUserInfo()->UserName(); }

    ProfileViewController profile;
};

TEST_F(ProfileViewControllerTest, SavedNameIsTrimmedAndAnEmptyOneBecomesTheDeviceName) {
    const QString deviceName = platform::DeviceFacts::name();
    // The device name is the fallback for a blank name; were it empty, the blank cases could not
    // tell a fallback from no name at all.
    ASSERT_FALSE(deviceName.isEmpty());
    struct Case {
        QString typed;
        QString stored;
    };
    // Spaces, tabs and newlines around a name are dropped while an inner space stays; an empty or
    // all-whitespace name is stored as the device name.
    const Case cases[] = {
        {QStringLiteral("  Ann \t"), QStringLiteral("Ann")},
        {QStringLiteral("Ann Lee"), QStringLiteral("Ann Lee")},
        {QString(), deviceName},
        {QStringLiteral(" \n "), deviceName},
    };
    // All cases save on the same page in turn, each replacing the name the one before stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        profile.textFieldValueDidChange(c.typed);
        EXPECT_TRUE(profile.saveModifiedUserInfo());
        EXPECT_EQ(storedName(), c.stored);
        // After saving, the field shows the stored form too: typing "  Ann \t" leaves "Ann" in it.
        EXPECT_EQ(profile.nameFieldText(), c.stored);
        EXPECT_EQ(indicatorText(), platform::localizedString(QStringLiteral("MAIL_RESULT_saved")));
    }
}

TEST_F(ProfileViewControllerTest, StoreFailureIsShownNotReportedAsSaved) {
    // Without its table the store cannot write the user record, so the save has to fail.
    ASSERT_TRUE(D2DDBService::sharedD2DDBService().executeNonQuery(
        QStringLiteral("DROP TABLE d2d_userinfo")));
    profile.textFieldValueDidChange(QStringLiteral("Ann"));
    EXPECT_FALSE(profile.saveModifiedUserInfo());
    const QString failure = platform::localizedString(QStringLiteral("D2D_profile_save_failed"));
    // Guards that the key has a translation; otherwise a page showing the raw key would pass.
    EXPECT_NE(failure, QStringLiteral("D2D_profile_save_failed"));
    EXPECT_EQ(indicatorText(), failure);
}

// Empty and "0" select button 0, "1" selects 1, and both "2" and "9" select 2.
TEST_F(ProfileViewControllerTest, GenderButtonFollowsTheStoredValueAndIsKeptOnlyOnSave) {
    const struct {
        QString sex;
        int button;
    } stored[] = {{QString(), 0},
                  {QStringLiteral("0"), 0},
                  {QStringLiteral("1"), 1},
                  {QStringLiteral("2"), 2},
                  {QStringLiteral("9"), 2}};
    for (const auto& c : stored) {
        SCOPED_TRACE(c.sex.toStdString());
        profile.currentUserInfo()->setUserSex(c.sex);
        EXPECT_EQ(profile.selectedGenderButton(), c.button);
    }

    profile.genderSegValueDidChange(1);
    EXPECT_EQ(profile.selectedGenderButton(), 1);
    // Indexes 3 and -1 match no button and leave the selection at 1.
    profile.genderSegValueDidChange(3);  // not one of the buttons
    profile.genderSegValueDidChange(-1);
    EXPECT_EQ(profile.selectedGenderButton(), 1);
    // A tap only changes the page; the store keeps its old value until saveModifiedUserInfo.
    EXPECT_NE(D2DLogicService().getSelfUserInfo()->UserSex(), QStringLiteral("1"));

    ASSERT_TRUE(profile.saveModifiedUserInfo());
    EXPECT_EQ(D2DLogicService().getSelfUserInfo()->UserSex(), QStringLiteral("1"));
}

// Drives the page through real taps and the Save bar button, as a user would.
TEST_F(ProfileViewControllerTest, TappedGenderIsStoredOnlyBySave) {
    const QString before = D2DLogicService().getSelfUserInfo()->UserSex();
    // The test taps button 2, so the stored value must start as something else for the checks to
    // mean anything.
    ASSERT_NE(before, QStringLiteral("2"));
    auto* page = showRoot(new ProfileViewController);
    testsupport::tap(page->genderButton(2));
    EXPECT_TRUE(page->genderButton(2)->isSelected());
    EXPECT_FALSE(page->genderButton(0)->isSelected());
    // Replacing the root takes the page off screen without Save being pressed.
    showRoot(new platform::ViewController);  // left without Save
    EXPECT_EQ(D2DLogicService().getSelfUserInfo()->UserSex(), before);

    page = showRoot(new ProfileViewController);
    // A new page reads the store, so the unsaved tap is not shown.
    EXPECT_FALSE(page->genderButton(2)->isSelected());
    testsupport::tap(page->genderButton(2));
    page->saveButton()->sendAction();
    EXPECT_EQ(D2DLogicService().getSelfUserInfo()->UserSex(), QStringLiteral("2"));
    EXPECT_EQ(indicatorText(), platform::localizedString(QStringLiteral("MAIL_RESULT_saved")));

    page = showRoot(new ProfileViewController);
    EXPECT_TRUE(page->genderButton(2)->isSelected());
    EXPECT_FALSE(page->genderButton(0)->isSelected());
}

}  // namespace

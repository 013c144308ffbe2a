/*
 * Checks how QuivraCallUtil hands a picture to an editor application. Each case registers handlers
 * for the editor schemes this machine has, then calls callVelkWithImageAndSelfAppUrl with an 8×6
 * picture and the caller name "Pelmora". It then expects either exactly one hand-over URL opened
 * with no alert, or an alert that opens nothing until its OK, button 1, opens a store page. In
 * every case getResultImage must keep the picture at its size. Handlers are added in SetUp and
 * removed in TearDown, so no case sees another's schemes.
 */
#include "shell/notices/QuivraCallUtil.h"

#include <QStringList>

#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/ui/AlertView.h"
#include "shell/handover/CallFromUrlUtil.h"
#include "support/AlertHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

struct CallCase {
    const char* name;
    QStringList installed;  // editor schemes this machine opens
    const char* opened;     // the hand-over URL opened, or "" when an alert shows instead
    const char* alertText;  // the alert's message, when one shows
    const char* okOpens;    // what the alert's OK opens
};

class QuivraCallUtilTest : public testsupport::UiTest,
                           public ::testing::WithParamInterface<CallCase> {
protected:
    void SetUp() override {
        UiTest::SetUp();
        showRoot(new platform::ViewController);
        for (const QString& scheme : GetParam().installed) {
            platform::Application::sharedApplication().registerSchemeHandler(
                scheme, [](const QUrl&) { return true; });
        }
    }
    void TearDown() override {
        for (const QString& scheme : GetParam().installed) {
            platform::Application::sharedApplication().unregisterSchemeHandler(scheme);
        }
        UiTest::TearDown();
    }
};

TEST_P(QuivraCallUtilTest, HandsThePictureToTheNewestEditorOrOffersIt) {
    const CallCase& c = GetParam();
    platform::Application& application = platform::Application::sharedApplication();
    // The count taken before the call lets mid(before) compare only the URLs this case opened.
    const qsizetype before = application.openedURLs().size();
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QuivraCallUtil::sharedManager().callVelkWithImageAndSelfAppUrl(picture,
                                                                   QStringLiteral("Pelmora"));
    testsupport::settle();
    EXPECT_EQ(QuivraCallUtil::getResultImage().size(), picture.size());
    // *c.opened is false only for the empty string, which marks the cases where an alert shows.
    if (*c.opened) {
        EXPECT_EQ(application.openedURLs().mid(before), QList<QUrl>{QUrl(c.opened)});
        EXPECT_EQ(testsupport::visibleAlert(), nullptr);
        return;
    }
    EXPECT_EQ(application.openedURLs().size(), before) << "an alert opens nothing by itself";
    ASSERT_NE(testsupport::visibleAlert(), nullptr);
    EXPECT_EQ(testsupport::visibleAlert()->message(), c.alertText);
    ASSERT_TRUE(testsupport::answerAlert(1));
    testsupport::settle();
    EXPECT_EQ(application.openedURLs().mid(before), QList<QUrl>{QUrl(c.okOpens)});
}

// With both new schemes, HarnelNew is chosen over DornvaleNew. With DornvaleNew and an older
// Harnel, DornvaleNew is chosen. Having only an older version gives an update alert pointing at
// that application's store page. Having none offers Dornvale. Each hand-over URL has the form
// scheme:Pelmora:op, with the caller name in the middle.
INSTANTIATE_TEST_SUITE_P(
    Installed, QuivraCallUtilTest,
    ::testing::Values(
        CallCase{
            "BothNewPrefersPaid", {"DornvaleNew", "HarnelNew"}, "HarnelNew:Pelmora:op", "", ""},
        CallCase{"FreeNew", {"DornvaleNew", "Harnel"}, "DornvaleNew:Pelmora:op", "", ""},
        CallCase{"OldFree",
                 {"Dornvale"},
                 "",
                 "Please update Dornvale to its newest version to edit this photo.",
                 "https://store.platform.example/app/dornvale"},
        CallCase{"OnlyOldPaid",
                 {"Harnel"},
                 "",
                 "Please update Harnel to its newest version to edit this photo.",
                 "https://store.platform.example/app/harnel"},
        CallCase{"None",
                 {},
                 "",
                 "Edit this photo with Dornvale. Get it from the store?",
                 "https://store.platform.example/app/dornvale"}),
    [](const ::testing::TestParamInfo<CallCase>& info) { return info.param.name; });

}  // namespace

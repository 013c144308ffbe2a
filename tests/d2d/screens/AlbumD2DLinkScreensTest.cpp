// The application's device-link screens as the user meets them: a text from a real peer process
// never chatted with raises the Yes/No alert, and the answer tapped on it decides what the peer
// hears and what is stored; an arriving picture covers the screens with the loading overlay.
#include <QTest>

#include <gtest/gtest.h>

#include "d2d/protocol/AlbumD2DManager.h"
#include "d2d/protocol/D2DPeerProcess.h"
#include "d2d/screens/AlbumD2DLinkScreens.h"
#include "d2d/store/D2DLogicService.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "platform/core/Bundle.h"
#include "platform/services/DeviceFacts.h"
#include "platform/ui/AlertView.h"
#include "shell/widgets/PubLoadingView.h"
#include "support/AlertHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

// Deadline for the alert to appear after the peer's text.
constexpr int kWaitMs = 60000;

class AlbumD2DLinkScreensTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window();
    }
    // Dismisses the shared loading view and closes the shared database, so neither carries over
    // into the next test.
    void TearDown() override {
        PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
        D2DSqliteWrapper::getInstense().close();
        UiTest::TearDown();
    }
};

struct AnswerCase {
    const char* name;
    // `verdict` is the third word of the peer's VERDICT line. `stored` tells whether the text is
    // kept afterwards.
    int button;  // 0 No, 1 Yes
    const char* verdict;
    bool stored;
};

class AlbumD2DLinkScreensAnswerTest : public AlbumD2DLinkScreensTest,
                                      public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AlbumD2DLinkScreensAnswerTest, ANewPeersTextAsksAndTheTappedAnswerDecides) {
    D2DPeerProcess device;
    ASSERT_TRUE(device.ready());
    AlbumD2DManager link;
    // Screens are set before linking, so the alert for the first text is raised through them.
    link.setScreens(std::make_unique<AlbumD2DLinkScreens>());
    ASSERT_TRUE(device.linkWith(link));

    // The peer addresses this application's own device identifier.
    device.send(
        QStringLiteral("text %1 hello there").arg(platform::DeviceFacts::uniqueIdentifier()));
    ASSERT_TRUE(QTest::qWaitFor([] { return testsupport::visibleAlert() != nullptr; }, kWaitMs));
    platform::AlertView* alert = testsupport::visibleAlert();
    EXPECT_EQ(alert->title(), platform::localizedString(QStringLiteral("Recieved Message")));
    // The alert must name the sender, as its profile gave it when the link was confirmed.
    const QString name = link.confirmedEntry(device.deviceID)->userInfo()->UserName();
    EXPECT_TRUE(alert->message().contains(name)) << alert->message().toStdString();
    EXPECT_TRUE(testsupport::answerAlert(GetParam().button));

    // The answer is sent from this process's event loop, so it must keep running while the peer's
    // line is awaited.
    const QString verdict = device.waitForServing(QStringLiteral("VERDICT "));
    ASSERT_FALSE(verdict.isEmpty());
    EXPECT_EQ(verdict.section(QLatin1Char(' '), 2, 2), QLatin1String(GetParam().verdict));
    // Reads up to 10 stored messages with the peer; an empty result becomes an empty list.
    const auto stored = D2DLogicService()
                            .getMessageListWithUserFromListSize(device.deviceID, 0, 10)
                            .value_or(D2DDBService::MessageList());
    EXPECT_EQ(!stored.isEmpty(), GetParam().stored);
    // The tapped alert is gone afterwards.
    EXPECT_EQ(testsupport::visibleAlert(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, AlbumD2DLinkScreensAnswerTest,
                         ::testing::Values(AnswerCase{"Yes", 1, "2", true},
                                           AnswerCase{"No", 0, "3", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlbumD2DLinkScreensTest, TheActivityCoversTheScreensUntilHidden) {
    AlbumD2DLinkScreens screens;
    PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
    // The loading view must be shown and be the top subview of the window's view.
    screens.showActivity(QStringLiteral("Downloading images"));
    EXPECT_TRUE(testsupport::isShown(&loading));
    EXPECT_EQ(window()->windowView()->subviews().constLast(), &loading);
    screens.hideActivity();
    EXPECT_TRUE(loading.isHidden());
}

}  // namespace

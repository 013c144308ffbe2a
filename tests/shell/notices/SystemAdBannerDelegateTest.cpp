/*
 * Checks that SystemAdBannerDelegate places a 320 by 50 ad banner in a host view, centres it once
 * an ad arrives and tells a listening controller. It also checks that the delegate asks the ad
 * network without viewer details, fills the banner itself on request, and takes commands through
 * the shared config controller. Each test sets the host view, controller, edge and type through
 * setters before loadAdBannerView, because the banner is built and placed inside that call. It
 * then calls settle() so the ad, which arrives later, is delivered before the checks run.
 */
#include "shell/notices/SystemAdBannerDelegate.h"

#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "shell/base/BaseConfigController.h"
#include "shell/notices/MakerSettings.h"
#include "shell/notices/PubAdBannerDelegate.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::AdBannerView;
using testsupport::settle;

namespace {

// A host wider than the banner, so centring shows.
const QRectF kHostFrame(0, 0, 480, 300);

// Is both a view controller and a PubAdBannerDelegate, so the delegate finds a listener to tell;
// received counts the didReceiveAdView calls.
class HostController : public platform::ViewController, public PubAdBannerDelegate {
public:
    void didReceiveAdView() override { ++received; }
    int received = 0;
};

class SystemAdBannerDelegateTest : public testsupport::UiTest {
protected:
    // Adds a fresh host view to the test window before each test, so every banner has a parent on
    // screen whose width is known.
    void SetUp() override {
        UiTest::SetUp();
        host = new platform::View(kHostFrame);
        window()->windowView()->addSubview(host);
    }
    // A QPointer becomes null if the window destroys the host, so a test never reaches a deleted
    // view through it.
    QPointer<platform::View> host;
};

struct PlacementCase {
    const char* name;
    bool atBottom;
    // The expected top of the banner: at the bottom it is 300 - 50 = 250 within the host frame, at
    // the top it is 0.
    qreal y;
};

class AdBannerPlacementTest : public SystemAdBannerDelegateTest,
                              public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(AdBannerPlacementTest, StartsAtTheLeftEdgeAndIsCentredWhenAnAdArrives) {
    HostController controller;
    SystemAdBannerDelegate banner;
    banner.setSuperView(host);
    banner.setSuperViewController(&controller);
    banner.setIsAtBottom(GetParam().atBottom);
    banner.loadAdBannerView();
    AdBannerView* ad = banner.adView();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->superview(), host.data());
    // Before any ad arrives the banner sits at x 0, and its flexible side margins let it keep its
    // centre when the host is resized.
    EXPECT_EQ(ad->frame(), QRectF(0, GetParam().y, 320, 50));
    EXPECT_EQ(ad->autoresizingMask(),
              platform::View::FlexibleLeftMargin | platform::View::FlexibleRightMargin);

    settle();  // the house banner arrives
    EXPECT_TRUE(ad->hasAd());
    // Once the ad is in, the banner is centred: (480 - 320) / 2 = 80, with its y unchanged.
    EXPECT_EQ(ad->frame(), QRectF(80, GetParam().y, 320, 50));
    EXPECT_EQ(controller.received, 1);
}

INSTANTIATE_TEST_SUITE_P(Edges, AdBannerPlacementTest,
                         ::testing::Values(PlacementCase{"Bottom", true, 250},
                                           PlacementCase{"Top", false, 0}),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) {
                             return info.param.name;
                         });

// With no superview set, neither loading nor adjusting the size creates a banner, and nothing
// arrives later either.
TEST_F(SystemAdBannerDelegateTest, WithoutAHostViewNothingIsPlaced) {
    SystemAdBannerDelegate banner;
    banner.loadAdBannerView();
    banner.adjustAdSize();
    settle();
    EXPECT_EQ(banner.adView(), nullptr);
}

// A plain ViewController is not a PubAdBannerDelegate, so there is no one to tell; the ad still
// arrives, and modal views are still presented from that controller.
TEST_F(SystemAdBannerDelegateTest, AHostThatDoesNotListenIsNotTold) {
    platform::ViewController plain;
    SystemAdBannerDelegate banner;
    banner.setSuperView(host);
    banner.setSuperViewController(&plain);
    banner.setIsAtBottom(true);
    banner.loadAdBannerView();
    settle();
    EXPECT_TRUE(banner.adView()->hasAd());
    EXPECT_EQ(banner.viewControllerForPresentingModalView(), &plain);
}

TEST_F(SystemAdBannerDelegateTest, TellsTheNetworksNothingAboutTheViewer) {
    // Type 1 uses the first application key and reporting channel, and every other type, 0 here,
    // uses the second, as the expected values below show.
    for (int type : {1, 0}) {
        SCOPED_TRACE(type);
        SystemAdBannerDelegate banner;
        banner.setType(type);
        banner.setSuperView(host);
        banner.loadAdBannerView();
        settle();
        const std::optional<platform::AdBannerConfiguration> asked =
            banner.adView()->lastConfiguration();
        ASSERT_TRUE(asked.has_value());
        EXPECT_EQ(asked->applicationKey, MakerSettings::adApplicationKey(type == 1 ? 1 : 2));
        EXPECT_FALSE(asked->testMode);
        EXPECT_FALSE(asked->postalCode.has_value());
        EXPECT_FALSE(asked->incomeLevel.has_value());
        EXPECT_FALSE(asked->dateOfBirth.has_value());
        EXPECT_FALSE(asked->location.has_value());
        EXPECT_EQ(asked->network.reportingChannels,
                  QStringList{MakerSettings::adReportingChannel(type == 1 ? 1 : 2)});
        EXPECT_EQ(asked->network.clientIdentifier, MakerSettings::adPublisherIdentifier());
        EXPECT_EQ(asked->configurationURL.path(), "/getInfo.php");
    }
}

// Without setIsAtBottom the banner goes to the top, y 0. After the fill request its content is a
// red label, and the banner keeps its centred frame.
TEST_F(SystemAdBannerDelegateTest, FillsTheBannerItselfWhenAsked) {
    SystemAdBannerDelegate banner;
    banner.setSuperView(host);
    banner.loadAdBannerView();
    settle();
    banner.adBannerViewDidReceiveRequestToFillBanner(banner.adView());
    settle();
    auto* label = qobject_cast<platform::Label*>(banner.adView()->contentView());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Generic Notification");
    EXPECT_EQ(label->backgroundColor(), QColor(Qt::red));
    EXPECT_EQ(banner.adView()->frame(), QRectF(80, 0, 320, 50));
}

// initWithControllerID registers the delegate under "AdBanner", so the shared config controller
// can route a command with that ID to it. sendCommand gives back no value here, and the delegate
// keeps the command as cmd().
TEST_F(SystemAdBannerDelegateTest, TakesCommandsAndTakesTheBannerAlongWhenItGoes) {
    QPointer<AdBannerView> ad;
    {
        SystemAdBannerDelegate banner;
        banner.initWithControllerID(QStringLiteral("AdBanner"));
        banner.setSuperView(host);
        auto command = std::make_shared<AdBannerCommandBean>(QStringLiteral("AdBanner"),
                                                             QStringLiteral("loadAdBannerView"));
        EXPECT_FALSE(BaseConfigController::shareManager().sendCommand(command).has_value());
        EXPECT_EQ(banner.cmd(), command);
        ad = banner.adView();
        ASSERT_NE(ad, nullptr);
        EXPECT_EQ(ad->superview(), host.data());
    }
    // Once the delegate is destroyed, the banner is either deleted or taken out of the host. The
    // ID is also removed from the shared config controller.
    settle();
    EXPECT_TRUE(ad.isNull() || ad->superview() == nullptr);
    EXPECT_EQ(BaseConfigController::shareManager().getControllerByID(QStringLiteral("AdBanner")),
              nullptr);
}

}  // namespace

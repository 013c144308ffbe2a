// Every text of the device-link screens fits its place, and every control of them shows, at each
// window scale: the peer list's two segments, the PC-transfer page of a running server and the
// profile page.
#include <QTest>

#include <gtest/gtest.h>

#include "d2d/protocol/AlbumD2DManager.h"
#include "d2d/screens/D2DScreens.h"
#include "d2d/screens/D2DWifiStatus.h"
#include "d2d/screens/iPhoneCommunicationTabController.h"
#include "d2d/server/D2DServer.h"
#include "d2d/store/D2DLogicService.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "platform/core/Bundle.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/widgets/PstActivityIndicator.h"
#include "support/PlatformTest.h"
#include "support/ShownControls.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

namespace {

using platform::View;

class DeviceLinkScreens : public testsupport::UiTest {
public:
    void setScale(double scale) { window()->setScale(scale); }

    // The tab screen as the home screen shows it, on tab `index`.
    iPhoneCommunicationTabController* openTab(int index) {
        // Registers the screens' classes and makes the Wi-Fi check always pass. A fixed local
        // address keeps the shown server text the same on every machine; TearDown undoes both
        // overrides.
        D2DScreens::registerClasses();
        D2DWifiStatus::setCheck([] { return true; });
        D2DServer::setLocalAddressOverride(QStringLiteral("192.168.100.200"));
        auto* root = showRoot(new platform::ViewController);
        auto* tab = new iPhoneCommunicationTabController;
        // The view is loaded before the port is set. Port 0 asks the system for any free port.
        tab->view();
        tab->manager()->setPort(0);
        root->presentModalViewControllerAnimated(tab, false);
        // Waits up to 30 s for an address with a colon, that is host and port, so the PC-transfer
        // page shows a running server.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return tab->manager()->httpServerAddress().contains(QLatin1Char(':')); }, 30000));
        // Settling lets the selected tab lay out before its texts are measured.
        tab->setSelectedIndex(index);
        testsupport::settle();
        return tab;
    }
    // Stores one peer first, so the history segment has a row to show. It then taps segment 1 of
    // the segmented control in the browser's title.
    View* openHistory() {
        auto peer = std::make_shared<D2DUserInfoDO>();
        peer->setDeviceID(QStringLiteral("peer-1"));
        peer->setUserName(QStringLiteral("Margaret's phone"));
        peer->setDeviceType(QStringLiteral("Pelmora phone"));
        peer->setUserType(QStringLiteral("1"));
        peer->setUserSex(QStringLiteral("1"));
        EXPECT_TRUE(D2DLogicService().insertUserInfo(*peer));
        iPhoneCommunicationTabController* tab = openTab(0);
        auto* browser =
            qobject_cast<platform::NavigationController*>(tab->selectedViewController());
        auto* seg = qobject_cast<platform::SegmentedControl*>(
            browser->topViewController()->navigationItem()->titleView());
        testsupport::tapAt(seg, seg->rectForSegmentAtIndex(1).center());
        return tab->view();
    }

protected:
    // Resets the static overrides set by openTab and hides any activity indicator left showing. It
    // also closes the shared database, so the next test does not inherit this one's state.
    void TearDown() override {
        D2DWifiStatus::setCheck({});
        D2DServer::setLocalAddressOverride(QString());
        if (PstActivityIndicator* indicator = PstActivityIndicator::existingIndicator()) {
            indicator->hide();
        }
        D2DSqliteWrapper::getInstense().close();
        UiTest::TearDown();
    }
};

using Screen = testsupport::SweptScreen<DeviceLinkScreens>;

// Each entry names a screen and how to open it: tab 0 is the peer list, tab 1 is PC transfer, and
// tab 2 is the profile. The history screen is tab 0 with its second segment tapped.
const Screen kScreens[] = {
    {"PeersSearching", [](DeviceLinkScreens& s) { return s.openTab(0)->view(); }},
    {"PeerHistory", [](DeviceLinkScreens& s) { return s.openHistory(); }},
    {"PcTransfer", [](DeviceLinkScreens& s) { return s.openTab(1)->view(); }},
    {"Profile", [](DeviceLinkScreens& s) { return s.openTab(2)->view(); }},
};

// Joins the screen fixture with the sweep parameter, so each test runs once per screen and scale.
class DeviceLinkScreenTextFit : public DeviceLinkScreens,
                                public testsupport::Sweep<DeviceLinkScreens> {};

TEST_P(DeviceLinkScreenTextFit, EveryTextFitsItsPlace) {
    testsupport::expectTextsFit<DeviceLinkScreens>(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screens, DeviceLinkScreenTextFit, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());

// Reuses the same fixture and parameters under a separate suite, so failures in text fit and in
// shown controls are reported apart.
class DeviceLinkScreenControls : public DeviceLinkScreenTextFit {};

TEST_P(DeviceLinkScreenControls, EveryControlShows) {
    testsupport::expectControlsShown<DeviceLinkScreens>(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screens, DeviceLinkScreenControls, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());

}  // namespace

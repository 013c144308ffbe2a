// Every text of the resource-pack screens fits its place, and every control of them shows, at each
// window scale: the pack list and a pack's resource list, filled from the fake resource server.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "ResourceFixtures.h"
#include "download/face/RpkDownloadUtil.h"
#include "download/screens/RpkResourceBatchController.h"
#include "download/screens/RpkResourceListController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "support/AlertHelpers.h"
#include "support/ResourceServerTest.h"
#include "support/ShownControls.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

namespace {

using platform::View;

class PackScreens : public testsupport::ResourceServerTest {
public:
    void serve() {
        for (int n = 1; n <= 4; ++n) {
            FakeResourceServer::Pack pack;
            pack.batchId = QStringLiteral("frames-%1").arg(n);
            pack.batchName = QStringLiteral("Summer Frames %1").arg(n);
            pack.restype = QStringLiteral("FRAME");
            pack.releaseDate = QStringLiteral("2013-06-0%1").arg(n);
            pack.version = 2;
            pack.icon = rpkfixtures::picturePng(QString::number(n), Qt::blue, 63, 63);
            // Each resource gets a 120×120 body and a 63×63 icon, the same size as the pack icon,
            // so every list row has a picture to lay out.
            for (int r = 1; r <= 5; ++r) {
                FakeResourceServer::Resource resource;
                resource.resId = QStringLiteral("frame-%1-%2").arg(n).arg(r);
                resource.restype = pack.restype;
                resource.filetype = QStringLiteral("PNG");
                resource.body = rpkfixtures::picturePng(resource.resId, Qt::darkGreen, 120, 120);
                resource.icon = rpkfixtures::picturePng(resource.resId, Qt::darkGreen, 63, 63);
                pack.resources.append(resource);
            }
            server().addPack(pack);
        }
    }
    // Calls serve itself, so any screen opened through this method, including the resource list,
    // finds the packs already on the server. The batch controller is kept in `batch` so that
    // openResourceList can reach its table and its navigation controller.
    RpkResourceBatchController* openPackList() {
        serve();
        auto* opener = showRoot(new platform::ViewController);
        batch = RpkDownloadUtil::showDownloadBatchViewFromControllerWithType(
            opener, QStringLiteral("FRAME"));
        // The count 4 is the number of packs that serve adds. EXPECT rather than ASSERT lets the
        // opener still return a view when the wait fails.
        EXPECT_TRUE(waitFor([this] { return batch->dataArray().size() == 4; }));
        testsupport::settle();
        return batch;
    }
    View* openResourceList() {
        // Selects the first row of the first section. That opens the first listed pack's
        // resources, which are pushed onto the same navigation controller.
        openPackList()->tableViewDidSelectRowAtIndexPath(batch->tableView(), {0, 0});
        testsupport::settle();
        // The cast gives null if the top screen is not a resource list. The failure is then
        // recorded, the wait is skipped, and the navigation view is still returned.
        auto* list = qobject_cast<RpkResourceListController*>(
            batch->navigationController()->topViewController());
        EXPECT_NE(list, nullptr);
        if (list) {
            // Five is the number of resources serve gives each pack.
            EXPECT_TRUE(waitFor([list] { return list->dataArray().size() == 5; }));
            testsupport::settle();
        }
        // Returns the navigation controller's whole view, not the list's own, the same view the
        // PackList row returns.
        return batch->navigationController()->view();
    }
    void setScale(double scale) { window()->setScale(scale); }

    // Stays null until openPackList runs.
    RpkResourceBatchController* batch = nullptr;
};

using Screen = testsupport::SweptScreen<PackScreens>;

// One sweep row per screen: a name and an opener that runs on the fixture and returns the view to
// check.
const Screen kScreens[] = {
    {"PackList", [](PackScreens& s) { return s.openPackList()->navigationController()->view(); }},
    {"ResourceList", [](PackScreens& s) { return s.openResourceList(); }},
};

class PackScreenTextFit : public PackScreens, public testsupport::Sweep<PackScreens> {
protected:
    // Answers every alert still showing with its first answer before the base fixture tears down,
    // so that no alert outlives the test.
    void TearDown() override {
        while (testsupport::visibleAlert()) {
            testsupport::answerAlert(0);
        }
        PackScreens::TearDown();
    }
};

TEST_P(PackScreenTextFit, EveryTextFitsItsPlace) {
    testsupport::expectTextsFit<PackScreens>(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screens, PackScreenTextFit, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());

// Has the same TearDown as the text-fit suite. It is a separate class only so that gtest gives the
// control checks their own suite name over the same rows.
class PackScreenControls : public PackScreenTextFit {};

TEST_P(PackScreenControls, EveryControlShows) {
    testsupport::expectControlsShown<PackScreens>(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screens, PackScreenControls, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());

}  // namespace

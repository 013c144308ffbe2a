// The general service list as the user reads it: the services of its model by name, sorted once a
// batch of finds ends, without regard to case.
#include "d2d/screens/BrowserViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

class BrowserViewControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        list = new BrowserViewController(QStringLiteral("quivra.local."), false, false);
        list->setModel(&peers);
        showRoot(new platform::NavigationController(list));
    }

    // Services found in one batch, in the order given.
    void findBatch(const QStringList& names) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            peers.addFoundService(
                std::make_shared<platform::NetService>(QStringLiteral("quivra.local."),
                                                       QStringLiteral("_http._tcp."), names.at(i)),
                i + 1 < names.size());
        }
    }
    // The names the rows show, top to bottom.
    QStringList shownNames() {
        QStringList names;
        platform::TableView* table = list->tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            names.append(
                table->cellForRowAtIndexPath(platform::IndexPath{0, row})->textLabel()->text());
        }
        return names;
    }

    D2DPeerModel peers;
    BrowserViewController* list = nullptr;
};

TEST_F(BrowserViewControllerTest, FoundServicesAreListedByNameWithoutRegardToCase) {
    findBatch({QStringLiteral("delta"), QStringLiteral("Bravo"), QStringLiteral("alpha"),
               QStringLiteral("Charlie")});
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("alpha"), QStringLiteral("Bravo"),
                                         QStringLiteral("Charlie"), QStringLiteral("delta")}));
    // A later batch takes its places among them.
    findBatch({QStringLiteral("echo"), QStringLiteral("ALPINE")});
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("alpha"), QStringLiteral("ALPINE"),
                                         QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                                         QStringLiteral("delta"), QStringLiteral("echo")}));
}

}  // namespace

/*
 * Drives the pack list dialog against a fake resource server. RpkDownloadUtil opens it from a root
 * controller, and the controller fetches packs twelve to a page. Each test first fills or scripts
 * the server, then calls open, which waits until the expected number of packs has arrived and the
 * UI has settled. The tests then read cells, tap rows, the load-more row and the back button.
 * TearDown answers every alert still showing before the server fixture is torn down, so no alert
 * carries into the next test.
 */
#include "download/screens/RpkResourceBatchController.h"

#include <gtest/gtest.h>

#include "ResourceFixtures.h"
#include "download/face/RpkDownloadUtil.h"
#include "download/net/DownloadBatchDO.h"
#include "download/screens/RpkResourceListController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "support/AlertHelpers.h"
#include "support/LogCapture.h"
#include "support/ResourceServerTest.h"
#include "support/UiHelpers.h"

using platform::IndexPath;

namespace {

// The tool that opens the dialog.
class Opener : public platform::ViewController, public RpkResourceBatchControllerDelegate {
public:
    // Counted so tests can check that the opener is told exactly once, both on cancel and after a
    // failed request.
    int dismissals = 0;
    void resourceBatchControllerDidDismiss() override { ++dismissals; }
};

// Pack n gets a zero-padded day in its release date, so pack 1 ends in 01, and a 63 by 63 icon.
// The version defaults to 2.
FakeResourceServer::Pack pack(int n, const QJsonValue& version = 2) {
    FakeResourceServer::Pack p;
    p.batchId = QStringLiteral("wig-%1").arg(n);
    p.batchName = QStringLiteral("Wigs %1").arg(n);
    p.restype = QStringLiteral("WIG");
    p.releaseDate = QStringLiteral("2013-04-%1").arg(n, 2, 10, QLatin1Char('0'));
    p.version = version;
    p.icon = rpkfixtures::picturePng(QString::number(n), Qt::blue, 63, 63);
    return p;
}

class RpkResourceBatchControllerTest : public testsupport::ResourceServerTest {
protected:
    void TearDown() override {
        while (testsupport::visibleAlert()) {
            testsupport::answerAlert(0);
        }
        ResourceServerTest::TearDown();
    }
    // Waits on dataArray rather than the table, because the table can hold an extra load-more row.
    RpkResourceBatchController* open(int expectedRows) {
        opener = showRoot(new Opener);
        RpkResourceBatchController* batch =
            RpkDownloadUtil::showDownloadBatchViewFromControllerWithType(opener,
                                                                         QStringLiteral("WIG"));
        // EXPECT is used instead of ASSERT, because gtest's ASSERT cannot be used in a function
        // that returns a value. The controller is returned either way.
        EXPECT_TRUE(waitFor([&] { return batch->dataArray().size() == expectedRows; }));
        testsupport::settle();
        return batch;
    }
    platform::TableViewCell* row(RpkResourceBatchController* batch, int r) {
        const IndexPath path{0, r};
        // Scrolls the row to the middle and settles before asking for its cell, so rows beyond the
        // first screen can be reached too.
        batch->tableView()->scrollToRowAtIndexPathAtScrollPositionAnimated(
            path, platform::TableViewScrollPosition::Middle, false);
        testsupport::settle();
        return batch->tableView()->cellForRowAtIndexPath(path);
    }

    Opener* opener = nullptr;
};

TEST_F(RpkResourceBatchControllerTest, ListsPacksAndLoadsTheSecondPage) {
    for (int n = 1; n <= 14; ++n) {
        // Packs 1 and 2 have version 3, once as a string and once as a number, and the rest have
        // 4. Only the first two rows expect the new badge, so the badge must follow version 3 in
        // either JSON form.
        server().addPack(pack(n, n == 1   ? QJsonValue("3")
                                 : n == 2 ? QJsonValue(3)
                                          : QJsonValue(4)));
    }
    RpkResourceBatchController* batch = open(12);
    EXPECT_TRUE(batch->shouldLoadMore());
    // Twelve pack rows plus one load-more row, because the server holds 14 packs across two pages.
    EXPECT_EQ(batch->tableView()->numberOfRowsInSection(0), 13);
    EXPECT_EQ(batch->titleLabel()->text(), QStringLiteral("Download Resources"));

    platform::TableViewCell* first = row(batch, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->textLabel()->text(), QStringLiteral("Wigs 1"));
    EXPECT_EQ(first->detailTextLabel()->text(), QStringLiteral("2013-04-01"));
    EXPECT_TRUE(first->imageView()->viewWithTag(RpkResourceBatchController::kNewBadgeTag));
    EXPECT_TRUE(row(batch, 1)->imageView()->viewWithTag(RpkResourceBatchController::kNewBadgeTag));
    EXPECT_FALSE(row(batch, 2)->imageView()->viewWithTag(RpkResourceBatchController::kNewBadgeTag));

    platform::TableViewCell* more = row(batch, 12);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->textLabel()->text(), QStringLiteral("Load more items…"));
    testsupport::tap(more);
    // The tap fetches page 2 with the last two packs. With no pages left, the load-more row goes
    // away and 14 rows remain.
    ASSERT_TRUE(waitFor([&] { return batch->dataArray().size() == 14; }));
    EXPECT_FALSE(batch->shouldLoadMore());
    EXPECT_EQ(batch->tableView()->numberOfRowsInSection(0), 14);
    // Exactly two list requests, so the load-more tap must not fetch page 1 again.
    EXPECT_EQ(server().hits(QStringLiteral("/ResManage/bat.shtml")), 2);
    const QStringList lists = server().requests().filter(QStringLiteral("/ResManage/bat.shtml"));
    ASSERT_EQ(lists.size(), 2);
    EXPECT_TRUE(lists[0].endsWith(QStringLiteral("page=1&size=12")));
    EXPECT_TRUE(lists[1].endsWith(QStringLiteral("page=2&size=12")));
}

TEST_F(RpkResourceBatchControllerTest, EntriesThatAreNotPacksMakeNoRows) {
    // A hand-written answer whose batch array mixes entries that are not objects with one real
    // pack.
    server().setAnswer(
        QStringLiteral("/ResManage/bat.shtml"),
        FakeResourceServer::Answer::withBody(
            R"({"page":1,"totalPage":1,"batch":[1,"x",null,)"
            R"({"batchId":"wig-1","batchName":"Wigs 1","releaseDate":"2013-04-01"}]})",
            200));
    RpkResourceBatchController* batch = open(1);
    EXPECT_EQ(batch->tableView()->numberOfRowsInSection(0), 1);
    platform::TableViewCell* only = row(batch, 0);
    ASSERT_TRUE(only);
    EXPECT_EQ(only->textLabel()->text(), QStringLiteral("Wigs 1"));
    // The skipped entries raise no alert; only the real pack becomes a row.
    EXPECT_EQ(testsupport::visibleAlert(), nullptr);
}

TEST_F(RpkResourceBatchControllerTest, AReusedCellLosesItsBadge) {
    for (int n = 1; n <= 30; ++n) {
        // Odd packs get version 3 and even packs get 2, so badges must alternate. Cells are reused
        // as the rows are walked, so a cell that carried a badge must lose it when it shows an
        // even pack.
        server().addPack(pack(n, n % 2 ? 3 : 2));
    }
    RpkResourceBatchController* batch = open(12);
    for (int r = 0; r < 12; ++r) {
        platform::TableViewCell* cell = row(batch, r);
        ASSERT_TRUE(cell);
        EXPECT_EQ(
            cell->imageView()->viewWithTag(RpkResourceBatchController::kNewBadgeTag) != nullptr,
            r % 2 == 0)
            << r;
    }
}

TEST_F(RpkResourceBatchControllerTest, TappingAPackPushesItsResources) {
    server().addPack(pack(1));
    RpkResourceBatchController* batch = open(1);
    testsupport::tap(row(batch, 0));
    testsupport::settle();
    auto* list = qobject_cast<RpkResourceListController*>(
        batch->navigationController()->topViewController());
    ASSERT_TRUE(list);
    // The pushed list keeps a link back to the batch controller that pushed it.
    EXPECT_EQ(list->batchController(), batch);
    // The list's request carries the pack's type and id, with sort 0.
    EXPECT_TRUE(list->requestUrl().endsWith(
        QStringLiteral("/ResManage/res.shtml?action=searchRes&device=0&width=320&restype=WIG"
                       "&sort=0&batchId=wig-1")));
}

TEST_F(RpkResourceBatchControllerTest, CancelClosesTheDialogAndTellsTheOpener) {
    server().addPack(pack(1));
    RpkResourceBatchController* batch = open(1);
    // The back button on the dialog's root acts as cancel.
    testsupport::tap(batch->backButton());
    testsupport::settle();
    EXPECT_EQ(opener->dismissals, 1);
    EXPECT_EQ(opener->presentedViewController(), nullptr);
}

TEST_F(RpkResourceBatchControllerTest, FailedRequestClosesWithAnAlertAndStillTellsTheOpener) {
    // A 503 status with a plain-text body.
    server().setAnswer(QStringLiteral("/ResManage/bat.shtml"),
                       FakeResourceServer::Answer::withBody("down", 503));
    opener = showRoot(new Opener);
    RpkDownloadUtil::showDownloadBatchViewFromControllerWithType(opener, QStringLiteral("WIG"));
    // The alert is awaited directly, because open() would wait for rows that never come.
    ASSERT_TRUE(waitFor([&] { return testsupport::visibleAlert() != nullptr; }));
    EXPECT_EQ(testsupport::visibleAlert()->title(),
              QStringLiteral("The resource server is not available. Please try again later."));
    testsupport::settle();
    // The dialog is already closed and the opener told, even though the alert has not been
    // answered yet.
    EXPECT_EQ(opener->dismissals, 1);
    EXPECT_EQ(opener->presentedViewController(), nullptr);
}

TEST_F(RpkResourceBatchControllerTest, AnswerWithoutPacksAlertsAndStaysOpen) {
    // With no packs added, open(0) can be met before the answer arrives, so the alert is awaited
    // separately.
    RpkResourceBatchController* batch = open(0);
    ASSERT_TRUE(waitFor([&] { return testsupport::visibleAlert() != nullptr; }));
    EXPECT_EQ(opener->dismissals, 0);
    EXPECT_TRUE(opener->presentedViewController());
    EXPECT_EQ(batch->tableView()->numberOfRowsInSection(0), 0);
}

// The list's progress is logged at most once for each tenth of the answer, however finely the
// server cuts it (here one byte at a time).
TEST_F(RpkResourceBatchControllerTest, ListProgressIsLoggedAtMostOncePerTenth) {
    server().setAnswer(QStringLiteral("/ResManage/bat.shtml"),
                       FakeResourceServer::Answer::trickled(300, 2));
    LogCapture log;
    opener = showRoot(new Opener);
    RpkDownloadUtil::showDownloadBatchViewFromControllerWithType(opener, QStringLiteral("WIG"));
    // The run is over once an alert shows; the longer timeout covers the slow transfer.
    ASSERT_TRUE(waitFor([&] { return testsupport::visibleAlert() != nullptr; }, 30000));
    // Only lines mentioning list progress are counted; at least one shows that progress is logged
    // at all.
    const qsizetype lines = log.lines().filter(QStringLiteral("List progress")).size();
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 11) << "one for each tenth, the start and the end included";
}

}  // namespace

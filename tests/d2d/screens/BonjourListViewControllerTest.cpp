// The peer list's two segments: peers online now, with the searching row while nobody is listed,
// and the stored peers, the online ones in black; a tap on either opens the same peer's chat.
#include "d2d/screens/BonjourListViewController.h"

#include <gtest/gtest.h>

#include "d2d/store/D2DLogicService.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::IndexPath;

// What the manager hears from the list.
class RecordingManager : public D2DBonjourBrowserDelegate {
public:
    // Records every entry that the list reports as chosen.
    void bonjourBrowserDidSelectedInstance(D2DBrowserViewController*,
                                           const std::shared_ptr<D2DNetService>& entry) override {
        selected.append(entry);
    }
    QList<std::shared_ptr<D2DNetService>> selected;
};

// Half grey at half opacity: the searching row and the history rows of peers not online use it.
const QColor kGrey = QColor::fromRgbF(0.5, 0.5, 0.5, 0.5);

class BonjourListViewControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        list = new BonjourListViewController;
        showRoot(new platform::NavigationController(list));  // the segments are in its bar
        // Delegate, model and searching text are all set before any test reads the rows.
        list->setD2dDelegate(&manager);
        list->setModel(&peers);
        list->setSearchingForServicesString(QStringLiteral("Searching for services"));
    }
    void TearDown() override {
        D2DSqliteWrapper::getInstense().close();
        UiTest::TearDown();
    }

    // A peer stored as met `minutesAgo` minutes ago.
    static std::shared_ptr<D2DUserInfoDO> storePeer(const QString& id, const QString& sex,
                                                    int minutesAgo) {
        // A peer written to the store as met `minutesAgo` minutes ago. Sex and device type feed
        // the row's avatar and detail text.
        auto user = std::make_shared<D2DUserInfoDO>();
        user->setDeviceID(id);
        user->setUserName(QStringLiteral("Peer ") + id);
        user->setDeviceType(QStringLiteral("Phone"));
        user->setUserType(QStringLiteral("1"));
        user->setUserSex(sex);
        user->setLastConnectDate(QDateTime::currentDateTime().addSecs(-60 * minutesAgo));
        EXPECT_TRUE(D2DLogicService().insertUserInfo(*user));
        return user;
    }
    // The peer is online: found, resolved and its profile arrived.
    std::shared_ptr<D2DNetService> bringOnline(const std::shared_ptr<D2DUserInfoDO>& user) {
        // Registers the found service, makes its entry, gives it the profile and lists it, in that
        // order, as discovery would.
        auto service = std::make_shared<platform::NetService>(
            QStringLiteral("quivra.local."), QStringLiteral("_http._tcp."), user->UserName());
        peers.addFoundService(service, false);
        auto entry = peers.addEntry(service);
        entry->setUserInfo(user);
        peers.listEntry(entry);
        return entry;
    }
    void chooseSegment(int segment) {
        // Taps the centre of the segment's rectangle, so the change goes through the control as a
        // user's would.
        testsupport::tapAt(list->seg(), list->seg()->rectForSegmentAtIndex(segment).center());
    }
    platform::TableViewCell* row(int index) {
        return list->tableView()->cellForRowAtIndexPath(IndexPath{0, index});
    }
    // Taps the centre of the row's rectangle in section 0.
    void tapRow(int index) {
        testsupport::tapAt(list->tableView(),
                           list->tableView()->rectForRowAtIndexPath(IndexPath{0, index}).center());
    }
    int rows() { return list->tableView()->numberOfRowsInSection(0); }

    RecordingManager manager;
    D2DPeerModel peers;  // as discovery and the peer directory fill it; the list only reads it
    BonjourListViewController* list = nullptr;
};

TEST_F(BonjourListViewControllerTest, NobodyOnlineShowsOnlyTheSearchingRow) {
    // With nobody online, one centred grey row without an accessory stands in, at the list's row
    // height. Tapping it selects nothing.
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(row(0)->textLabel()->text(), QStringLiteral("Searching for services"));
    EXPECT_EQ(row(0)->textLabel()->textAlignment(), platform::TextAlignment::Center);
    EXPECT_EQ(row(0)->textLabel()->textColor(), kGrey);
    EXPECT_EQ(row(0)->accessoryType(), platform::TableViewCellAccessoryType::None);
    EXPECT_EQ(list->tableView()->rectForRowAtIndexPath(IndexPath{0, 0}).height(),
              BonjourListViewController::kRowHeight);
    tapRow(0);
    EXPECT_TRUE(manager.selected.isEmpty());
}

TEST_F(BonjourListViewControllerTest, HistoryListsStoredPeersOnlineOnesInBlack) {
    // Met 5, 60 and 120 minutes ago, so history orders them away, here, odd. Sex "7" is outside
    // the values that give an avatar.
    const auto away = storePeer(QStringLiteral("away"), QStringLiteral("1"), 5);
    const auto here = storePeer(QStringLiteral("here"), QStringLiteral("0"), 60);
    const auto odd = storePeer(QStringLiteral("odd"), QStringLiteral("7"), 120);
    // Only `here` is online, so it alone is drawn in black in the history.
    bringOnline(here);
    chooseSegment(BonjourListViewController::kHistorySegment);
    ASSERT_EQ(rows(), 3);
    const struct {
        QString name;
        QColor colour;
        bool avatar;
    } expected[] = {{away->UserName(), kGrey, true},  // most recently met first
                    {here->UserName(), Qt::black, true},
                    {odd->UserName(), kGrey, false}};  // no avatar outside the three genders
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row(i)->textLabel()->text(), expected[i].name);
        EXPECT_EQ(row(i)->detailTextLabel()->text(), QStringLiteral("Phone"));
        EXPECT_EQ(row(i)->textLabel()->textColor(), expected[i].colour);
        EXPECT_EQ(row(i)->textLabel()->textAlignment(), platform::TextAlignment::Left);
        EXPECT_EQ(!row(i)->imageView()->image().isNull(), expected[i].avatar);
        EXPECT_EQ(row(i)->accessoryType(),
                  platform::TableViewCellAccessoryType::DisclosureIndicator);
    }
    chooseSegment(BonjourListViewController::kCurrentSegment);
    // The current segment shows only the online peer.
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(row(0)->textLabel()->textColor(), QColor(Qt::black));
}

TEST_F(BonjourListViewControllerTest, EitherRowOfAnOnlinePeerOpensItsChatAndAnAbsentPeerToo) {
    const auto here = storePeer(QStringLiteral("here"), QStringLiteral("0"), 1);
    const auto away = storePeer(QStringLiteral("away"), QStringLiteral("2"), 30);
    const auto entry = bringOnline(here);

    // In the current segment, row 0 is the only online peer, `here`.
    tapRow(0);  // "current"
    ASSERT_EQ(manager.selected.size(), 1);
    EXPECT_EQ(manager.selected.last(), entry);

    // In history, `here` (met 1 minute ago) is first and `away` (30 minutes) is second.
    chooseSegment(BonjourListViewController::kHistorySegment);
    tapRow(0);
    ASSERT_EQ(manager.selected.size(), 2);
    EXPECT_EQ(manager.selected.last(), entry);
    // Choosing a row also makes it the list's current send service.
    EXPECT_EQ(list->currentSendService(), entry);

    tapRow(1);  // not online: an entry of the record alone
    ASSERT_EQ(manager.selected.size(), 3);
    EXPECT_EQ(manager.selected.last()->userInfo()->DeviceID(), away->DeviceID());
    // The absent peer's entry carries its stored profile but no network service.
    EXPECT_EQ(manager.selected.last()->netService(), nullptr);
}

// The list follows its model's notices: nobody reloads it by hand.
TEST_F(BonjourListViewControllerTest, APeerThatGoesAwayLeavesTheListAndTheOtherStays) {
    const auto first = storePeer(QStringLiteral("first"), QStringLiteral("0"), 1);
    const auto second = storePeer(QStringLiteral("second"), QStringLiteral("1"), 2);
    const auto gone = bringOnline(first);
    bringOnline(second);
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(row(0)->textLabel()->text(), first->UserName());

    // Removing the service through the model alone must refresh the list.
    peers.removeFoundService(*gone->netService(), false);
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(row(0)->textLabel()->text(), second->UserName());
    // After removal, `first` has no online service.
    EXPECT_EQ(list->onlineServiceOfUser(*first), nullptr);
}

// A peer's profile may arrive again (asked again, answered twice): it stays one row.
TEST_F(BonjourListViewControllerTest, AnEntryListedTwiceIsShownOnce) {
    const auto first = storePeer(QStringLiteral("first"), QStringLiteral("0"), 1);
    const auto second = storePeer(QStringLiteral("second"), QStringLiteral("1"), 2);
    const auto entry = bringOnline(first);
    bringOnline(second);
    // Listing the same entry a second time must not add a row or change the order.
    peers.listEntry(entry);
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(row(0)->textLabel()->text(), first->UserName());
    EXPECT_EQ(row(1)->textLabel()->text(), second->UserName());
}

TEST_F(BonjourListViewControllerTest, APeerWithoutDeviceIdIsOnlyDeselected) {
    // A profile with a name but no device ID.
    const auto nameless = std::make_shared<D2DUserInfoDO>();
    nameless->setUserName(QStringLiteral("Nameless"));
    bringOnline(nameless);
    tapRow(0);
    // Tapping it reports nothing to the manager and leaves the row deselected.
    EXPECT_TRUE(manager.selected.isEmpty());
    EXPECT_FALSE(row(0)->isSelected());
}

}  // namespace

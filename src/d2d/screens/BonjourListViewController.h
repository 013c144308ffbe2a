// The device link's peer list, the root of the "WIFI" tab: two segments in the navigation bar,
// the peers online now ("current") and the peers met before ("history", from the device-link
// database, most recently connected first, read when the segment changes). Rows are 55 points
// with the peer's name, device and gender avatar; a stored peer online now is listed in black,
// the others in grey. Tapping a peer of either segment opens its chat, also for an absent peer
// (the chat then shows the stored conversation only). Showing the list ends an open chat.
// Main thread only.
#pragma once

#include <QImage>

#include <memory>

#include "d2d/screens/D2DBrowserViewController.h"
#include "d2d/store/D2DDBService.h"

namespace platform {
class SegmentedControl;
}

class BonjourListViewController : public D2DBrowserViewController {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 55;
    enum Segment { kCurrentSegment = 0, kHistorySegment = 1 };

    explicit BonjourListViewController(QObject* parent = nullptr);

    platform::SegmentedControl* seg() const { return m_seg; }
    const D2DDBService::UserList& historyArray() const { return m_historyArray; }
    void segDidChangeValue();
    void getShareHistory();
    // The listed entry of the peer with the user's device identifier, or null.
    std::shared_ptr<D2DNetService> onlineServiceOfUser(const D2DUserInfoDO& user);
    // The gender avatar of a peer row; none for a value outside "0", "1", "2".
    static QImage avatarForUserSex(const QString& sex);

    void viewWillAppear(bool animated) override;

    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<platform::IndexPath> tableViewWillSelectRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView* tableView,
                                          const platform::IndexPath& indexPath) override;
    std::optional<qreal> tableViewHeightForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    bool showsHistory() const;
    void fillPeer(platform::TableViewCell* cell, const D2DUserInfoDO& user) const;

    platform::SegmentedControl* m_seg = nullptr;
    D2DDBService::UserList m_historyArray;
};

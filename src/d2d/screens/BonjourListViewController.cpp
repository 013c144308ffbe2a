/*
 * Fills the device link's peer list from one of two sources, chosen by the navigation-bar segment:
 * displayServices() for peers online now, or stored users read through D2DLogicService. The
 * segmented control exists only after viewDidLoad, so until then the list counts as the current
 * segment. Every cell is reset before it is filled, because the peer rows and the searching row
 * share one reuse pool. In the current segment, a tap is handed to D2DBrowserViewController only
 * for peers that carry a device identifier. In history, the device-link delegate is told directly,
 * with a bare entry for a peer that is absent.
 */
#include "d2d/screens/BonjourListViewController.h"

#include "d2d/protocol/AlbumD2DManager.h"
#include "d2d/screens/D2DScreenStyle.h"
#include "d2d/screens/iPhoneCommunicationTabController.h"
#include "d2d/store/D2DLogicService.h"
#include "platform/core/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

using platform::IndexPath;
using platform::TableView;
using platform::TableViewCell;

namespace {

// Half-transparent grey, used for absent history peers and for the searching text; new cells start
// in it.
const QColor kGreyTitle = QColor::fromRgbF(0.5, 0.5, 0.5, 0.5);
const QString kPeerCell = QStringLiteral("BonjourPeer");

}  // namespace

BonjourListViewController::BonjourListViewController(QObject* parent)
    : D2DBrowserViewController(QString(), false, false, parent) {}

void BonjourListViewController::viewDidLoad() {
    D2DBrowserViewController::viewDidLoad();
    m_seg = new platform::SegmentedControl(
        QStringList{platform::localizedString(QStringLiteral("current")),
                    platform::localizedString(QStringLiteral("history"))},
        this);
    m_seg->setSegmentedControlStyle(platform::SegmentedControlStyle::Bar);
    m_seg->setFrame(
        QRectF(0, 0, 160,
               platform::SegmentedControl::heightForStyle(platform::SegmentedControlStyle::Bar)));
    m_seg->setSelectedSegmentIndex(kCurrentSegment);
    // The history is read again only on a segment switch, not each time the list reappears.
    m_seg->addTarget(
        this, [this] { segDidChangeValue(); }, platform::ControlEvent::ValueChanged);
    navigationItem()->setTitleView(m_seg);
    setTitle(platform::localizedString(QStringLiteral("WIFI")));
}

void BonjourListViewController::viewWillAppear(bool animated) {
    D2DBrowserViewController::viewWillAppear(animated);
    // Coming back from a chat (or showing the list for any reason) ends that chat.
    if (auto* tabs = qobject_cast<iPhoneCommunicationTabController*>(tabBarController())) {
        // Only a list inside the communication tab controller that has a manager ends a chat;
        // elsewhere nothing is ended.
        if (AlbumD2DManager* manager = tabs->manager()) {
            manager->endSendMessageView();
        }
    }
    D2DScreenStyle::applyBar(this);
}

bool BonjourListViewController::showsHistory() const {
    // m_seg is null before viewDidLoad, which makes this false.
    return m_seg && m_seg->selectedSegmentIndex() == kHistorySegment;
}

void BonjourListViewController::segDidChangeValue() {
    getShareHistory();
    reloadData();
}

void BonjourListViewController::getShareHistory() {
    // A failed read leaves an empty history rather than keeping the previous one.
    m_historyArray = D2DLogicService().getOtherUserList().value_or(D2DDBService::UserList());
}

std::shared_ptr<D2DNetService> BonjourListViewController::onlineServiceOfUser(
    const D2DUserInfoDO& user) {
    // Matching is by device identifier alone, so a history row turns black whenever any listed
    // entry shares that identifier.
    return model()->searchD2DServiceByDeviceID(user.DeviceID());
}

QImage BonjourListViewController::avatarForUserSex(const QString& sex) {
    if (sex == QLatin1String("0")) {
        return D2DScreenStyle::picture(QStringLiteral("man"));
    }
    if (sex == QLatin1String("1")) {
        return D2DScreenStyle::picture(QStringLiteral("women"));
    }
    if (sex == QLatin1String("2")) {
        return D2DScreenStyle::picture(QStringLiteral("wh"));
    }
    return {};
}

int BonjourListViewController::tableViewNumberOfRowsInSection(TableView*, int) {
    if (showsHistory()) {
        // History has no searching row, so an empty history shows nothing. The current segment
        // shows one row even with no peers, e.g. 0 services gives 1 row and 3 services give 3
        // rows.
        return int(m_historyArray.size());
    }
    // At least the searching row.
    return std::max(1, int(displayServices().size()));
}

void BonjourListViewController::fillPeer(TableViewCell* cell, const D2DUserInfoDO& user) const {
    cell->textLabel()->setText(user.UserName());
    cell->detailTextLabel()->setText(user.DeviceType());
    cell->imageView()->setImage(avatarForUserSex(user.UserSex()));
    cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
}

TableViewCell* BonjourListViewController::tableViewCellForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    // One reuse pool serves peers and the searching row, so the fields below are reset first;
    // otherwise a reused cell could keep centred text, an accessory or an old avatar.
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kPeerCell);
    if (!cell) {
        cell = new TableViewCell(platform::TableViewCellStyle::Subtitle, kPeerCell);
        cell->textLabel()->setTextColor(kGreyTitle);
    }
    cell->textLabel()->setText(QString());
    cell->detailTextLabel()->setText(QString());
    cell->textLabel()->setTextAlignment(platform::TextAlignment::Left);
    cell->setAccessoryType(platform::TableViewCellAccessoryType::None);
    cell->setAccessoryView(nullptr);
    cell->imageView()->setImage(QImage());

    if (showsHistory()) {
        // A row outside the history stays blank instead of reading past the end.
        if (indexPath.row < m_historyArray.size()) {
            const auto& user = m_historyArray.at(indexPath.row);
            fillPeer(cell, *user);
            cell->setSelectionStyle(platform::TableViewCellSelectionStyle::Blue);
            cell->textLabel()->setTextColor(onlineServiceOfUser(*user) ? QColor(Qt::black)
                                                                       : kGreyTitle);
        }
        return cell;
    }
    if (displayServices().isEmpty()) {
        // With no searching text, the single row is left blank.
        if (!_searchingForServicesString.isEmpty()) {
            cell->textLabel()->setText(_searchingForServicesString);
            cell->textLabel()->setTextColor(kGreyTitle);
            cell->textLabel()->setTextAlignment(platform::TextAlignment::Center);
        }
        return cell;
    }
    if (indexPath.row < displayServices().size()) {
        const auto& entry = displayServices().at(indexPath.row);
        // An entry without peer info shows its service name, or stays blank when it has no service
        // either.
        if (const auto& user = entry->userInfo()) {
            fillPeer(cell, *user);
        } else {
            cell->textLabel()->setText(entry->netService() ? entry->netService()->name()
                                                           : QString());
            cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
        }
        cell->textLabel()->setTextColor(Qt::black);
    }
    return cell;
}

std::optional<IndexPath> BonjourListViewController::tableViewWillSelectRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    if (showsHistory()) {
        // History rows skip the base class's check, which concerns the current segment's entries.
        return indexPath;
    }
    return D2DBrowserViewController::tableViewWillSelectRowAtIndexPath(tableView, indexPath);
}

void BonjourListViewController::tableViewDidSelectRowAtIndexPath(TableView* tableView,
                                                                 const IndexPath& indexPath) {
    if (!showsHistory()) {
        // A current peer opens only if it has peer info with a non-empty device identifier; any
        // other row is just deselected.
        const bool known = indexPath.row < displayServices().size() &&
                           displayServices().at(indexPath.row)->userInfo() &&
                           !displayServices().at(indexPath.row)->userInfo()->DeviceID().isEmpty();
        if (known) {
            D2DBrowserViewController::tableViewDidSelectRowAtIndexPath(tableView, indexPath);
        } else {
            tableView->deselectRowAtIndexPathAnimated(indexPath, true);
        }
        return;
    }
    if (indexPath.row < m_historyArray.size()) {
        const auto& user = m_historyArray.at(indexPath.row);
        auto entry = onlineServiceOfUser(*user);
        // An absent peer gets a new entry holding only the stored user info, so the delegate still
        // receives a non-null entry.
        if (!entry) {
            // Not online: the chat shows the stored conversation only.
            entry = std::make_shared<D2DNetService>();
            entry->setUserInfo(user);
        }
        // Set before the delegate is told, so the entry is already recorded while the chat opens.
        currentSendService_ = entry;
        if (auto* delegate = _d2dDelegate.get()) {
            delegate->bonjourBrowserDidSelectedInstance(this, entry);
        }
    }
    // Reached for every history tap, including a row outside the array.
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
}

std::optional<qreal> BonjourListViewController::tableViewHeightForRowAtIndexPath(TableView*,
                                                                                 const IndexPath&) {
    // Every row, the searching row included, has this fixed height.
    return kRowHeight;
}

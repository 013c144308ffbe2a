/*
 * Drives the settings screen as datasource and delegate of its own grouped table, of the choice
 * lists it pushes and of the lock screen it presents. Every value is read afresh from the shared
 * setting objects of PubDataObjectCache when a cell is built, so a write shows only after
 * reloadData. m_currentSelectIndex records which value row opened a list, and openList() turns it
 * into the ChoiceList that each list callback switches on. The lock row is a single kept cell
 * whose switch the user moves first; the lock screen's callbacks then store that move or undo it.
 */
#include "shell/settings/PubSettingController.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "shell/ShellNames.h"
#include "shell/lock/SecurityViewController.h"
#include "shell/settings/PubSettingCell.h"
#include "shell/settings/PubSettingItemSelectController.h"
#include "shell/settings/PubSettingVersionsController.h"
#include "shell/storage/AlbumSettingDO.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

// The screen below the status and navigation bars.
const QRectF kViewFrame(0, 0, Window::kScreenWidth,
                        Window::kScreenHeight - Window::kStatusBarHeight - NavigationBar::kHeight);
// The lock row: icon and title as in every row, the switch at the right of the grouped row.
const QRectF kPassIconFrame(5, 5, 43, 43);
const QPointF kPassSwitchOrigin(196, 13);
// Reuse identifier for the value rows; if a dequeued cell is not a PubSettingCell, the cast gives
// null and a new cell is built.
const QString kCellIdentifier = QStringLiteral("PubSettingCell");

// Theme image names resolved by art(); each of the six rows has its own.
const QString kPhotoSizeIcon = QStringLiteral("Home/al_szjm_aj1_btn");
const QString kViewStyleIcon = QStringLiteral("Home/al_szjm_aj2_btn");
const QString kSortTypeIcon = QStringLiteral("Home/al_szjm_aj3_btn");
const QString kVersionIcon = QStringLiteral("Home/al_szjm_aj6_btn");
const QString kLockIcon = QStringLiteral("Home/al_szjm_aj7_btn");
const QString kChangePasswordIcon = QStringLiteral("Home/al_szjm_aj8_btn");

// The photo-size row and every photo-size list item are formatted here, so the list can find the
// current size among its items by comparing these strings.
QString pixelsText(qint64 pixels) {
    return localizedString(QStringLiteral("%dpx")).arg(pixels);
}

// Fetched from the shared cache on each call instead of held in a member, so every read and write
// goes to whatever object the cache holds at that moment.
std::shared_ptr<PubSettingDO> settings() {
    return PubDataObjectCache::sharedPubDataObjectCache().settingDO();
}

std::shared_ptr<AlbumSettingDO> albumSettings() {
    return PubDataObjectCache::sharedPubDataObjectCache().albumSettingDO();
}

QImage art(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

}  // namespace

PubSettingController::PubSettingController(QObject* parent) : ViewController(parent) {}

// The lock cell is built here, before viewDidLoad runs, so that viewDidLoad can fill in its icon,
// title and switch state.
void PubSettingController::loadView() {
    auto* table = new TableView(kViewFrame, TableViewStyle::Grouped);
    table->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    table->setRowHeight(PubSettingCell::kRowHeight);
    table->setDataSource(this);
    table->setDelegate(this);
    m_tableview = table;
    buildPassCell();
    setView(table);
}

// The empty reuse identifier keeps the table from handing this cell out for any other row. The
// switch calls passCellSwitchClicked on ValueChanged, after it has already flipped.
void PubSettingController::buildPassCell() {
    // Kept for the screen's life: the switch's state outlives reloads of the table.
    auto* cell = new TableViewCell(TableViewCellStyle::Default, QString(), this);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    // Same frame as the icon of PubSettingCell, so the lock row lines up with the value rows.
    m_passCellIconImageView = new ImageView(kPassIconFrame);
    m_passCellIconImageView->setContentMode(ContentMode::ScaleAspectFit);
    cell->contentView()->addSubview(m_passCellIconImageView);
    m_passCellTitleLabel = PubSettingCell::makeTitleLabel();
    cell->contentView()->addSubview(m_passCellTitleLabel);
    m_passCellSwitch =
        new Switch(QRectF(kPassSwitchOrigin, QSizeF(Switch::kWidth, Switch::kHeight)));
    m_passCellSwitch->addTarget(
        this, [this] { passCellSwitchClicked(); }, ControlEvent::ValueChanged);
    cell->contentView()->addSubview(m_passCellSwitch);
    m_passCell = cell;
}

// The switch starts from the stored lock flag, so reopening the screen shows the lock as saved,
// not as it was last touched. The left button dismisses the modal screen.
void PubSettingController::viewDidLoad() {
    setTitle(localizedString(QStringLiteral("Setting")));
    auto* back = new BarButtonItem(localizedString(QStringLiteral("cancel")),
                                   BarButtonItem::Style::Bordered, navigationItem());
    back->setTargetAction(this, [this] { backButtonClicked(); });
    navigationItem()->setLeftBarButtonItem(back);
    if (NavigationController* navigation = navigationController()) {
        navigation->navigationBar()->setBarStyle(BarStyle::Black);
    }
    m_passCellIconImageView->setImage(art(kLockIcon));
    m_passCellTitleLabel->setText(localizedString(QStringLiteral("Password Lock")));
    m_passCellSwitch->setOn(settings()->hasPassProtect());
}

// Each accessor calls view() first, so the view is loaded and the member is set before it is
// returned.
TableView* PubSettingController::tableview() {
    view();
    return m_tableview;
}

TableViewCell* PubSettingController::passCell() {
    view();
    return m_passCell;
}

ImageView* PubSettingController::passCellIconImageView() {
    view();
    return m_passCellIconImageView;
}

Label* PubSettingController::passCellTitleLabel() {
    view();
    return m_passCellTitleLabel;
}

Switch* PubSettingController::passCellSwitch() {
    view();
    return m_passCellSwitch;
}

// Every change has already been written when it was made, so closing needs no save step.
void PubSettingController::backButtonClicked() {
    dismissModalViewControllerAnimated(true);
}

// The main table.

int PubSettingController::numberOfSectionsInTableView(TableView* tableView) {
    // One section per Section value, 0 to 3.
    return 4;
}

int PubSettingController::tableViewNumberOfRowsInSection(TableView* tableView, int section) {
    switch (section) {
        case PhotoSection:
            return 1;
        case AlbumSection:
            return 2;
        case PrivacySection:
            // The Change Password row exists only while the stored lock flag is set, so the reload
            // after a lock change adds or removes it.
            return settings()->hasPassProtect() ? 2 : 1;
        case InfoSection:
            return 1;
        default:
            return 0;
    }
}

QString PubSettingController::tableViewTitleForHeaderInSection(TableView* tableView, int section) {
    switch (section) {
        case PhotoSection:
            return localizedString(QStringLiteral("photo_factory_setting"));
        case AlbumSection:
            return localizedString(QStringLiteral("photo_album_setting"));
        case PrivacySection:
            return localizedString(QStringLiteral("Privacy Setting"));
        case InfoSection:
            return localizedString(QStringLiteral("app_info"));
        default:
            return {};
    }
}

TableViewCell* PubSettingController::tableViewCellForRowAtIndexPath(TableView* tableView,
                                                                    const IndexPath& indexPath) {
    // Always the one kept lock cell, never a dequeued PubSettingCell.
    if (indexPath == IndexPath{PrivacySection, 0}) {
        return m_passCell;
    }
    auto* cell = qobject_cast<PubSettingCell*>(
        tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = new PubSettingCell(kCellIdentifier);
    }
    // Every field below is set on each call, because a cell that showed one row may be handed back
    // for another.
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    QString title;
    QString value;
    QString icon;
    // title holds a localization key that is translated at the end. The Change Password and
    // version rows leave value empty, which clears any detail text a reused cell still shows.
    if (indexPath == IndexPath{PhotoSection, 0}) {
        title = QStringLiteral("photo_size_setting");
        value = pixelsText(settings()->photoSizePixel());
        icon = kPhotoSizeIcon;
    } else if (indexPath == IndexPath{AlbumSection, 0}) {
        title = QStringLiteral("album_default_view_style_setting");
        // An empty value when the stored style has no title.
        value = AlbumSettingDO::titleForAlbumViewStyle(albumSettings()->albumViewStyle())
                    .value_or(QString());
        icon = kViewStyleIcon;
    } else if (indexPath == IndexPath{AlbumSection, 1}) {
        title = QStringLiteral("album_default_sort_style_setting");
        value = AlbumSettingDO::titleForAlbumSortType(albumSettings()->albumSortType())
                    .value_or(QString());
        icon = kSortTypeIcon;
    } else if (indexPath == IndexPath{PrivacySection, 1}) {
        title = QStringLiteral("Change Password");
        icon = kChangePasswordIcon;
    } else if (indexPath == IndexPath{InfoSection, 0}) {
        title = QStringLiteral("app_version");
        icon = kVersionIcon;
    }
    cell->nametitleLabel()->setText(localizedString(title));
    cell->detailTextLabel()->setText(value);
    cell->iconImageView()->setImage(art(icon));
    return cell;
}

void PubSettingController::tableViewDidSelectRowAtIndexPath(TableView* tableView,
                                                            const IndexPath& indexPath) {
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
    if (indexPath.section == PhotoSection || indexPath.section == AlbumSection) {
        // Recorded before the push, because the list asks titleForController once its view loads,
        // and that answer depends on this index through openList().
        m_currentSelectIndex = indexPath;
        auto* list = new PubSettingItemSelectController;
        list->setSelectDatasource(this);
        list->setSelectDelegate(this);
        if (NavigationController* navigation = navigationController()) {
            navigation->pushViewControllerAnimated(list, true);
        } else {
            // The list was made without a parent, so with no navigation controller to push it
            // onto, it is deleted here.
            delete list;
        }
    } else if (indexPath == IndexPath{PrivacySection, 1}) {
        // Change Password opens the lock screen in modify mode; the switch is not moved on this
        // path.
        openLockScreen(SecurityPassStatus::ModifyPass);
    } else if (indexPath == IndexPath{InfoSection, 0}) {
        if (NavigationController* navigation = navigationController()) {
            navigation->pushViewControllerAnimated(new PubSettingVersionsController, true);
        }
    }
}

// The choice lists.

PubSettingController::ChoiceList PubSettingController::openList() const {
    // None until a value row has been tapped. After that, the last tapped row stays recorded, and
    // only the three value rows map to a list.
    if (!m_currentSelectIndex) {
        return ChoiceList::None;
    }
    if (*m_currentSelectIndex == IndexPath{PhotoSection, 0}) {
        return ChoiceList::PhotoSize;
    }
    if (*m_currentSelectIndex == IndexPath{AlbumSection, 0}) {
        return ChoiceList::AlbumViewStyle;
    }
    if (*m_currentSelectIndex == IndexPath{AlbumSection, 1}) {
        return ChoiceList::AlbumSortType;
    }
    return ChoiceList::None;
}

int PubSettingController::numberOfItems() {
    switch (openList()) {
        case ChoiceList::PhotoSize:
            // Item rows are the stored values themselves: 0-1 for view style and 0-3 for sort
            // type. Photo-size rows index into kPhotoSizes instead.
            return static_cast<int>(kPhotoSizes.size());
        case ChoiceList::AlbumViewStyle:
            return 2;
        case ChoiceList::AlbumSortType:
            return 4;
        case ChoiceList::None:
            break;
    }
    return 0;
}

QString PubSettingController::titleForItemAt(int row) {
    switch (openList()) {
        case ChoiceList::PhotoSize:
            // Out-of-range rows give an empty title; for example, row 2 gives pixelsText(800).
            return row >= 0 && row < static_cast<int>(kPhotoSizes.size())
                       ? pixelsText(kPhotoSizes[static_cast<std::size_t>(row)])
                       : QString();
        case ChoiceList::AlbumViewStyle:
            return AlbumSettingDO::titleForAlbumViewStyle(row).value_or(QString());
        case ChoiceList::AlbumSortType:
            return AlbumSettingDO::titleForAlbumSortType(row).value_or(QString());
        case ChoiceList::None:
            break;
    }
    return {};
}

QString PubSettingController::titleForController() {
    switch (openList()) {
        case ChoiceList::PhotoSize:
            return localizedString(QStringLiteral("photo_size_setting"));
        case ChoiceList::AlbumViewStyle:
            return localizedString(QStringLiteral("album_default_view_style_setting"));
        case ChoiceList::AlbumSortType:
            return localizedString(QStringLiteral("album_default_sort_style_setting"));
        case ChoiceList::None:
            break;
    }
    return {};
}

// The list puts its check mark on the item whose title equals this one. A stored style with no
// title gives nullopt, and then no row is checked.
std::optional<QString> PubSettingController::currentSelectTitle() {
    switch (openList()) {
        case ChoiceList::PhotoSize:
            return pixelsText(settings()->photoSizePixel());
        case ChoiceList::AlbumViewStyle:
            return AlbumSettingDO::titleForAlbumViewStyle(albumSettings()->albumViewStyle());
        case ChoiceList::AlbumSortType:
            return AlbumSettingDO::titleForAlbumSortType(albumSettings()->albumSortType());
        case ChoiceList::None:
            break;
    }
    return std::nullopt;
}

// Writes at once, then reloads the main table so its value column is current when the user goes
// back; the list itself stays open.
void PubSettingController::itemSelectedAtWithController(int row,
                                                        PubSettingItemSelectController* list) {
    Q_UNUSED(list);
    switch (openList()) {
        case ChoiceList::PhotoSize:
            if (row >= 0 && row < static_cast<int>(kPhotoSizes.size())) {
                settings()->setPhotoSizePixel(kPhotoSizes[static_cast<std::size_t>(row)]);
            }
            break;
        case ChoiceList::AlbumViewStyle:
            albumSettings()->setAlbumViewStyle(row);
            break;
        case ChoiceList::AlbumSortType:
            albumSettings()->setAlbumSortType(row);
            break;
        case ChoiceList::None:
            // No open list: nothing is written and nothing is reloaded.
            return;
    }
    m_tableview->reloadData();
}

// The lock.

void PubSettingController::passCellSwitchClicked() {
    // Runs after the switch has flipped, so isOn is the state the user asks for. Turning it on
    // starts the new-password flow; turning it off asks for the current password first.
    openLockScreen(m_passCellSwitch->isOn() ? SecurityPassStatus::NewPass
                                            : SecurityPassStatus::VerifyPass);
}

void PubSettingController::openLockScreen(SecurityPassStatus mode) {
    auto* lock = new SecurityViewController;
    lock->setDelegate(this);
    switch (mode) {
        // ConfirmPass starts the same new-password flow.
        case SecurityPassStatus::NewPass:
        case SecurityPassStatus::ConfirmPass:
            lock->showToNewPass();
            break;
        case SecurityPassStatus::VerifyPass:
            lock->showToVerifyPass();
            break;
        case SecurityPassStatus::ModifyPass:
            lock->showToModifyPass();
            break;
    }
    presentModalViewControllerAnimated(lock, true);
}

// Both answers come straight from the stored settings.
bool PubSettingController::currentPassMatches(const QString& text) {
    return settings()->verifyProtectPass(text);
}

bool PubSettingController::currentHasPass() {
    return settings()->hasPassProtect();
}

// The flag is written only after the password is stored, because && stops at the first failure. If
// the password is stored but the flag fails, the result is still false.
bool PubSettingController::switchLockOn(const QString& password) {
    const std::shared_ptr<PubSettingDO> setting = settings();
    if (setting->setProtectPass(password) && setting->setHasPassProtect(true)) {
        return true;
    }
    log(
        QStringLiteral("Error: the lock password could not be stored; the lock is not switched "
                       "on"));
    return false;
}

void PubSettingController::doEnteredPassWithController(const QString& password,
                                                       SecurityViewController* controller) {
    // A null controller is treated as a new lock, not a change.
    const bool changing = controller && controller->passIntent() == SecurityPassStatus::ModifyPass;
    const std::shared_ptr<PubSettingDO> setting = settings();
    // Switch on means either a new lock (the user just turned it on) or a changed password (it
    // stayed on). Switch off means the user turned it off and gave the current password.
    if (m_passCellSwitch->isOn()) {
        if (!switchLockOn(password)) {
            // A change keeps the old password (and the lock); a new lock stays off.
            if (!changing) {
                m_passCellSwitch->setOn(false);
                if (!setting->setHasPassProtect(false)) {
                    log(QStringLiteral("Error: the lock could not be switched off"));
                }
            }
            showStoreFailure();
        }
    } else {
        // Failures here are only logged; the switch stays off either way.
        if (!setting->setProtectPass(QString())) {
            log(QStringLiteral("Error: the lock password could not be removed"));
        }
        if (!setting->setHasPassProtect(false)) {
            log(QStringLiteral("Error: the lock could not be switched off"));
        }
    }
    // Mirrors the switch after any roll-back above; for example, a failed new lock leaves the
    // switch off and stores false.
    PubDataObjectCache::sharedPubDataObjectCache().runtimeStatusDO()->setHasInputedPassword(
        m_passCellSwitch->isOn());
    // The reload adds or removes the Change Password row to match the stored flag.
    m_tableview->reloadData();
    // Tells the home screen to reload its albums after any lock outcome.
    NotificationCenter::defaultCenter().postNotificationName(
        shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS);
}

void PubSettingController::doCancelWithController(SecurityPassStatus passIntent,
                                                  SecurityViewController* controller) {
    Q_UNUSED(controller);
    // A cancelled change never moved the switch, so there is nothing to undo. For example, if the
    // user turns the switch on and then cancels, isOn goes from true back to false, matching the
    // unchanged stored lock.
    if (passIntent == SecurityPassStatus::ModifyPass) {
        return;
    }
    // Undo the user's move of the switch.
    m_passCellSwitch->setOn(!m_passCellSwitch->isOn());
}

void PubSettingController::showStoreFailure() {
    // Tells the user the password was not kept; shown both for a failed new lock and for a failed
    // change.
    auto* alert = new AlertView(localizedString(QStringLiteral("password_store_error")),
                                localizedString(QStringLiteral("password_store_error_message")),
                                nullptr, localizedString(QStringLiteral("OK")), {});
    alert->show();
}

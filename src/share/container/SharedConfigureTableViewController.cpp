/*
 * Builds one sharer's settings page: a grouped table over a styled background, with a Login or
 * Logout row and, for a signed-in sharer that can follow, a follow-switch row. While signed in,
 * the user's name sits in a table header. The page registers as the sharer's delegate in
 * setSharer. Sign-in results come back through sharerFinishedAuthorizing, which reloads the table
 * and rebuilds the header.
 */
#include "share/container/SharedConfigureTableViewController.h"

#include "platform/core/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"
#include "share/services/PstSharer.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/PstActivityIndicator.h"

using namespace platform;

namespace {

const QRectF kViewFrame(0, 0, Window::kScreenWidth,
                        Window::kScreenHeight - Window::kStatusBarHeight - 44);
const QString kCellIdentifier = QStringLiteral("SharedConfigureCell");

}  // namespace

SharedConfigureTableViewController::SharedConfigureTableViewController(QObject* parent)
    : ViewController(parent) {}

// Clears the delegate only if it still points at this page, so a newer page's registration with
// the same sharer is left alone.
SharedConfigureTableViewController::~SharedConfigureTableViewController() {
    if (m_sharer && m_sharer->shareDelegate() == this) {
        m_sharer->setShareDelegate(nullptr);
    }
}

// A null sharer only clears m_sharer; the title and any earlier delegate link stay as they were.
void SharedConfigureTableViewController::setSharer(PstSharer* sharer) {
    m_sharer = sharer;
    if (sharer) {
        sharer->setShareDelegate(this);
        setTitle(sharer->sharerTitle());
    }
}

void SharedConfigureTableViewController::loadView() {
    auto* root = new View(kViewFrame);
    auto* background = new ImageView(root->bounds(), root);
    root->addSubview(background);
    m_bgImageView = background;
    auto* table = new TableView(root->bounds(), TableViewStyle::Grouped, root);
    table->setBackgroundColor(Qt::transparent);
    table->setDataSource(this);
    table->setDelegate(this);
    root->addSubview(table);
    m_tableView = table;
    // The label is parented to the controller, not placed in the view. showUserName later places
    // it in the table header.
    auto* label = new Label(QRectF(0, 10, 320, 20), this);
    label->setBackgroundColor(Qt::transparent);
    m_userNameLabel = label;
    setView(root);
}

void SharedConfigureTableViewController::viewDidLoad() {
    m_bgImageView->setImage(
        PublicStyleManager::sharedPublicStyleManager().getStyledImageWithTypeWithType(
            QStringLiteral("ma_all_bk"), QStringLiteral("jpg")));
    showUserName();
}

// The result of view() is discarded; the call is there so that the view, and with it m_tableView,
// is built before returning.
TableView* SharedConfigureTableViewController::tableView() {
    view();
    return m_tableView;
}

void SharedConfigureTableViewController::showUserName() {
    // Gives no header when there is no sharer, it is signed out, the table is not built yet, or
    // getUser returns nothing.
    if (!m_sharer || !m_sharer->isAuthorized() || !m_tableView) {
        return;
    }
    const std::optional<PstUser> user = m_sharer->getUser();
    if (!user) {
        return;
    }
    m_userNameLabel->setText(
        QStringLiteral("  %1: %2")
            .arg(localizedString(QStringLiteral("Username")), user->userName()));
    auto* header = new View(QRectF(0, 0, 320, 30));
    header->setBackgroundColor(Qt::transparent);
    m_userNameLabel->setFrame(QRectF(0, 10, 320, 20));
    header->addSubview(m_userNameLabel);
    m_tableView->setTableHeaderView(header);
}

int SharedConfigureTableViewController::numberOfSectionsInTableView(TableView* tableView) {
    // The follow section appears only when the sharer can follow and is signed in; every section
    // has one row.
    return m_sharer && m_sharer->canFollow() && m_sharer->isAuthorized() ? 2 : 1;
}

int SharedConfigureTableViewController::tableViewNumberOfRowsInSection(TableView* tableView,
                                                                       int section) {
    return 1;
}

TableViewCell* SharedConfigureTableViewController::tableViewCellForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    auto* cell = new TableViewCell(TableViewCellStyle::Default, kCellIdentifier);
    if (indexPath.section == 0) {
        const bool signedIn = m_sharer && m_sharer->isAuthorized();
        cell->textLabel()->setText(
            localizedString(signedIn ? QStringLiteral("Logout") : QStringLiteral("Login")));
    } else {
        cell->textLabel()->setText(QStringLiteral("%1 @Quivra").arg(QStringLiteral("Follow")));
        auto* toggle = new Switch(QRectF(0, 0, 79, 27), cell);
        toggle->setOn(m_sharer && m_sharer->isFollow());
        toggle->addTarget(
            this, [this, toggle] { switchValueChange(toggle); }, ControlEvent::ValueChanged);
        cell->setAccessoryView(toggle);
        // The row itself does not highlight; only its switch reacts.
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    }
    return cell;
}

void SharedConfigureTableViewController::tableViewDidSelectRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
    // Only the Login or Logout row acts; the follow row's work is done by its switch.
    if (indexPath.section != 0 || !m_sharer) {
        return;
    }
    // Logout clears the name label and the header at once and reloads the table. Login only starts
    // authorize(); the table changes later, in sharerFinishedAuthorizing.
    if (m_sharer->isAuthorized()) {
        m_sharer->logout();
        if (m_userNameLabel) {
            m_userNameLabel->setText({});
        }
        tableView->setTableHeaderView(nullptr);
        tableView->reloadData();
    } else {
        m_sharer->authorize();
    }
}

void SharedConfigureTableViewController::switchValueChange(Switch* toggle) {
    if (!m_sharer) {
        return;
    }
    if (toggle->isOn()) {
        m_sharer->follow();
    } else {
        m_sharer->unfollow();
    }
}

void SharedConfigureTableViewController::goBack() {
    if (NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

bool SharedConfigureTableViewController::answersSharerEvent(PstSharerEvent event) const {
    return event == PstSharerEvent::FinishedAuthorizing || event == PstSharerEvent::DidLogout;
}

void SharedConfigureTableViewController::sharerFinishedAuthorizing(PstSharer* sharer) {
    // Marks the sharer able to share, then reloads so that the Logout row and any follow section
    // show before the name header is rebuilt.
    sharer->setCanShare(true);
    PstActivityIndicator::currentIndicator()->displayCompleted(
        localizedString(QStringLiteral("Login")));
    if (m_tableView) {
        m_tableView->reloadData();
    }
    showUserName();
}

// Only reports; the table was already updated when Logout was tapped.
void SharedConfigureTableViewController::sharerDidLogout(PstSharer* sharer) {
    PstActivityIndicator::currentIndicator()->displayCompleted(
        localizedString(QStringLiteral("Logout!")));
}

/*
 * Shows a two-row grouped table, Twitter then Facebook, whose detail text offers sign-out when
 * signed in and sign-in otherwise. viewDidLoad reads both sign-in states and starts a one-second
 * timer. Each tick re-reads the states through fresh sharers and reloads the table only if a state
 * changed since the last tick; the timer stops when the view disappears. A tap on a signed-in row
 * asks for confirmation and signs out quietly, while a tap on a signed-out row starts the sharer's
 * sign-in, which a later tick picks up.
 */
#include "share/container/PubSettingShareController.h"

#include <memory>

#include "platform/core/Bundle.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "share/ShareNames.h"
#include "share/services/PstSharer.h"
#include "shell/widgets/ModalAlert.h"

using namespace platform;

namespace {

const QString kTwitter = sharenames::kPstTwitter;
const QString kFacebook = sharenames::kPstFacebook;
// Uses the full screen width, and a height equal to the screen less the status bar and a further
// 44.
const QRectF kViewFrame(0, 0, Window::kScreenWidth,
                        Window::kScreenHeight - Window::kStatusBarHeight - 44);

}  // namespace

PubSettingShareController::PubSettingShareController(QObject* parent) : ViewController(parent) {
    // The timer is only set up here; viewDidLoad starts it.
    m_authorizedTimer.setInterval(kCheckIntervalMs);
    connect(&m_authorizedTimer, &QTimer::timeout, this,
            &PubSettingShareController::checkAuthorized);
}

void PubSettingShareController::loadView() {
    auto* table = new TableView(kViewFrame, TableViewStyle::Grouped);
    table->setDataSource(this);
    table->setDelegate(this);
    m_tableView = table;
    setView(table);
}

void PubSettingShareController::viewDidLoad() {
    setTitle(localizedString(QStringLiteral("modify_share_setting")));
    isAutorized();
    // The previous states are seeded so that the first tick reloads only on a real change.
    m_preTwitterAuthorized = m_twitterAuthorized;
    m_preFacebookAuthorized = m_facebookAuthorized;
    m_authorizedTimer.start();
}

void PubSettingShareController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    m_authorizedTimer.stop();
}

TableView* PubSettingShareController::tableView() {
    // view() is called first so that loadView has run and m_tableView is set.
    view();
    return m_tableView;
}

void PubSettingShareController::isAutorized() {
    // Fresh sharers are made only to read the state and are deleted on return; a sharer that
    // cannot be made counts as signed out.
    const std::unique_ptr<PstSharer> twitter(PstSharer::sharerWithClassName(kTwitter));
    const std::unique_ptr<PstSharer> facebook(PstSharer::sharerWithClassName(kFacebook));
    m_twitterAuthorized = twitter && twitter->isAuthorized();
    m_facebookAuthorized = facebook && facebook->isAuthorized();
}

void PubSettingShareController::checkAuthorized() {
    isAutorized();
    if (m_twitterAuthorized != m_preTwitterAuthorized ||
        m_facebookAuthorized != m_preFacebookAuthorized) {
        // Reloads only when at least one state differs from the previous tick.
        m_tableView->reloadData();
    }
    m_preTwitterAuthorized = m_twitterAuthorized;
    m_preFacebookAuthorized = m_facebookAuthorized;
}

TableViewCell* PubSettingShareController::tableViewCellForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    auto* cell = new TableViewCell(TableViewCellStyle::Value1, QStringLiteral("ShareSettingCell"));
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    // Row 0 is Twitter; any other row is Facebook.
    const bool twitter = indexPath.row == 0;
    cell->textLabel()->setText(
        localizedString(twitter ? QStringLiteral("Twitter") : QStringLiteral("Facebook")));
    const bool signedIn = twitter ? m_twitterAuthorized : m_facebookAuthorized;
    cell->detailTextLabel()->setText(
        localizedString(signedIn ? QStringLiteral("share_logout") : QStringLiteral("share_login")));
    return cell;
}

void PubSettingShareController::tableViewDidSelectRowAtIndexPath(TableView* tableView,
                                                                 const IndexPath& indexPath) {
    const bool twitter = indexPath.row == 0;
    const QString className = twitter ? kTwitter : kFacebook;
    const bool signedIn = twitter ? m_twitterAuthorized : m_facebookAuthorized;
    const QPointer<PubSettingShareController> self(this);
    if (signedIn) {
        const QString service =
            localizedString(twitter ? QStringLiteral("Twitter") : QStringLiteral("Facebook"));
        const std::uint32_t answer =
            ModalAlert::askWithCancelWithButtons(localizedString(QStringLiteral("share_logout_msg"))
                                                     .replace(QStringLiteral("%@"), service),
                                                 localizedString(QStringLiteral("CANCEL_BUTTON")),
                                                 {localizedString(QStringLiteral("OK_BUTTON"))});
        // The screen may have gone while the alert was open, so it is checked before any member is
        // touched.
        if (!self) {
            return;
        }
        // Only answer 1 signs out; any other answer leaves the state as it is.
        if (answer == 1U) {
            if (const std::unique_ptr<PstSharer> sharer(PstSharer::sharerWithClassName(className));
                sharer) {
                sharer->setQuiet(true);
                sharer->logout();
            }
            (twitter ? m_twitterAuthorized : m_facebookAuthorized) = false;
            tableView->reloadData();
        }
    } else if (PstSharer* sharer = PstSharer::sharerWithClassName(className)) {
        // The sign-in outlives this call; the screen keeps the sharer.
        sharer->setParent(this);
        sharer->authorize();
    }
    // Every tap ends with the row deselected, including after the sign-out question.
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
}

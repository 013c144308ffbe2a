/*
 * Drives one notice from request to display. checkUpdate sends the request and bumps the launch
 * counter. answerArrived decodes the answer and picks an alert or a web page. The alert's buttons
 * or the page's closing then either open the update link or call the subclass's passOn. Paths that
 * end without sending the user to a link call passOn, so the next notice in the chain can start.
 * The decoded answer stays in m_jsonInfo for the later button handlers.
 */
#include "shell/notices/UpdateNoticeService.h"

#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "shell/notices/MakerServerRequest.h"
#include "shell/notices/MakerSettings.h"
#include "shell/notices/NoticeQuery.h"
#include "shell/notices/UtilityInfoViewController.h"

using platform::localizedString;

UpdateNoticeService::UpdateNoticeService(Kind kind) : m_kind(kind) {}

void UpdateNoticeService::initAndCheck(const QString& address,
                                       platform::ViewController* rootController) {
    // Stored before checkUpdate, since both the request and a later page read these members.
    m_rootViewController = rootController;
    m_appid = MakerSettings::packageIdentifier();
    m_updateURL = address;
    checkUpdate();
}

QUrl UpdateNoticeService::getAppUpdateURL(const QString& identifier) const {
    const qint64 counter = platform::UserDefaults::standard().integerForKey(m_kind.counterKey);
    return NoticeQuery::requestURL(m_updateURL, m_kind.command, identifier, counter);
}

void UpdateNoticeService::checkUpdate() {
    // Without an identifier nothing is sent, the counter stays as it is, and passOn is not called.
    if (m_appid.isEmpty()) {
        return;
    }
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const qint64 counter = defaults.integerForKey(m_kind.counterKey);
    // The request address reads the counter before the increment below, so it carries the number
    // of earlier checks.
    MakerServerRequest::get(
        getAppUpdateURL(m_appid), this,
        [this](const std::optional<QByteArray>& answer) { answerArrived(answer); });
    // The counter rises when the request goes out, whatever the answer, and is flushed at once.
    defaults.setIntegerForKey(counter + 1, m_kind.counterKey);
    defaults.synchronize();
}

void UpdateNoticeService::answerArrived(const std::optional<QByteArray>& answer) {
    const std::optional<QJsonObject> decoded =
        answer ? MakerServerRequest::decodeObject(*answer) : std::nullopt;
    // An undecodable answer leaves an empty object, so later lookups in the handlers find nothing.
    m_jsonInfo = decoded.value_or(QJsonObject());
    if (!decoded || !m_jsonInfo.value(QLatin1String("status")).toBool()) {
        passOn();
        return;
    }
    // show_type 0 selects the alert and any other value the page; update_type 0 marks the update
    // as skippable.
    const bool alert = m_jsonInfo.value(QLatin1String("show_type")).toInteger() == 0;
    const bool optional = m_jsonInfo.value(QLatin1String("update_type")).toInteger() == 0;
    // Only the link the chosen form will open is checked: update_url for the alert, show_url for
    // the page.
    const QString link =
        m_jsonInfo.value(alert ? QLatin1String("update_url") : QLatin1String("show_url"))
            .toString();
    if (!MakerSettings::linkFromServerIsSafe(QUrl(link))) {
        platform::log(QStringLiteral("Error: refused the notice's link \"%1\"").arg(link));
        passOn();
        return;
    }
    const QString title = localizedString(QStringLiteral("Version Update %@"))
                              .arg(m_jsonInfo.value(QLatin1String("title")).toString());
    // Kept for the alert handler, which needs it to know where the Update button sits.
    m_optionalUpdate = optional;
    if (alert) {
        showAlert(title, optional);
    } else {
        showPage(title, optional);
    }
}

void UpdateNoticeService::showAlert(const QString& title, bool optional) {
    // A required update passes an empty cancel title, and the handler then takes index 0 as
    // Update.
    auto* alert = new platform::AlertView(
        title, m_jsonInfo.value(QLatin1String("update_description")).toString(), this,
        optional ? localizedString(QStringLiteral("Skip")) : QString(),
        {localizedString(QStringLiteral("Update"))});
    alert->show();
}

void UpdateNoticeService::showPage(const QString& title, bool optional) {
    platform::ViewController* root = m_rootViewController;
    if (!root) {
        platform::log(QStringLiteral("Error: no screen to show the notice over"));
        passOn();
        return;
    }
    auto* page = new UtilityInfoViewController;
    // The page's delegate is set only when the subclass asks for it, so only then does closing the
    // page pass on.
    if (m_kind.answersPageClosing) {
        page->setDelegate(this);
    }
    m_infoController = page;
    root->presentModalViewControllerAnimated(page, true);
    // For a required update the page starts with its cancel button disabled.
    page->loadUrlWithTitleShouldCancel(QUrl(m_jsonInfo.value(QLatin1String("show_url")).toString()),
                                       title, optional);
}

void UpdateNoticeService::alertViewClickedButtonAtIndex(platform::AlertView* alertView,
                                                        int buttonIndex) {
    // Example: with Skip present, Skip is 0 and Update is 1; without it, Update is 0. Any other
    // index passes on.
    const int updateIndex = m_optionalUpdate ? 1 : 0;
    if (buttonIndex != updateIndex) {
        passOn();
        return;
    }
    // The link was checked when the answer arrived; the chain ends here.
    platform::Application::sharedApplication().openURL(
        QUrl(m_jsonInfo.value(QLatin1String("update_url")).toString()));
}

// Reached whenever the page disappears, not only when Cancel is tapped.
void UpdateNoticeService::didClickCancel(UtilityInfoViewController* controller) {
    Q_UNUSED(controller);
    passOn();
}

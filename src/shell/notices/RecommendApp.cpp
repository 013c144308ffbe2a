/*
 * Runs the recommendation request on a platform worker and hands the result back for display. The
 * worker lambda fills a shared optional and a shared attempt count. The completion lambda copies
 * them into members, refuses store links the settings reject, and only then calls doAlert. The
 * alert's confirm button opens the stored link. A new check is refused while the worker pointer is
 * still set.
 */
#include "shell/notices/RecommendApp.h"

#include <QJsonObject>

#include <memory>
#include <optional>

#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Worker.h"
#include "shell/notices/MakerServerRequest.h"
#include "shell/notices/MakerSettings.h"
#include "shell/notices/Util.h"

namespace {

struct Recommendation {
    QString appStoreUrl;
    QString appName;
    QString appInfo;
};

}  // namespace

RecommendApp::RecommendApp(QObject* parent) : QObject(parent) {}

void RecommendApp::checkRecommendApp() {
    // m_worker is a guarded pointer, so it reads as set only while the worker object still exists.
    if (m_worker) {
        return;  // one check at a time
    }
    if (!Util::isReachable(MakerSettings::recommendAppURL())) {
        return;
    }
    doCheckRecommendAppByThread();
}

void RecommendApp::doCheckRecommendAppByThread() {
    const QUrl url = MakerServerRequest::appendQuery(
        MakerSettings::recommendAppURL(),
        {{QStringLiteral("appid"), MakerSettings::packageIdentifier()}});
    const QString ownIdentifier = MakerSettings::packageIdentifier();
    // Shared by both lambdas: the worker writes these and the completion reads them, so members
    // are not touched from the worker.
    auto found = std::make_shared<std::optional<Recommendation>>();
    auto attempts = std::make_shared<int>(0);
    m_worker = platform::Worker::start(
        this,
        [url, ownIdentifier, found, attempts](platform::WorkerToken& token) {
            // Each pass is one request. Example: three answers naming this application end the
            // loop with attempts at 3 and nothing found. A cancelled token stops it before the
            // next request.
            while (*attempts < kMaxAttempts && !token.isCancelled()) {
                ++*attempts;
                const std::optional<QByteArray> answer =
                    MakerServerRequest::getBlocking(url, token);
                const std::optional<QJsonObject> json =
                    answer ? MakerServerRequest::decodeObject(*answer) : std::nullopt;
                // No answer, or an answer that is not a JSON object, ends the whole check at once
                // with no retry.
                if (!json) {
                    return;
                }
                if (json->value(QLatin1String("app_id")).toString() == ownIdentifier) {
                    continue;  // it recommends this very application: ask again
                }
                *found = Recommendation{json->value(QLatin1String("app_store_url")).toString(),
                                        json->value(QLatin1String("app_name")).toString(),
                                        json->value(QLatin1String("app_info")).toString()};
                return;
            }
        },
        [this, found, attempts] {
            // Stored even when nothing was found, so the number of requests can be read after
            // every check.
            m_attempts = *attempts;
            if (!*found) {
                return;
            }
            // Checked before any member changes, so a refused link leaves the previous values in
            // place and shows no alert.
            if (!MakerSettings::linkFromServerIsSafe(QUrl((*found)->appStoreUrl))) {
                platform::log(QStringLiteral("Error: refused the store link \"%1\"")
                                  .arg((*found)->appStoreUrl));
                return;
            }
            m_appStoreUrl = (*found)->appStoreUrl;
            m_appName = (*found)->appName;
            m_appDesc = (*found)->appInfo;
            doAlert();
        });
}

void RecommendApp::doAlert() {
    auto* alert = new platform::AlertView(
        m_appName, m_appDesc, this, platform::localizedString(QStringLiteral("cancel_button")),
        {platform::localizedString(QStringLiteral("confirm_button"))});
    alert->show();
}

void RecommendApp::alertViewClickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex) {
    // Index 1 is the confirm button; the cancel button does nothing.
    if (buttonIndex == 1) {
        platform::Application::sharedApplication().openURL(QUrl(m_appStoreUrl));
    }
}

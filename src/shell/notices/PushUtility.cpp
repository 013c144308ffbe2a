/*
 * Runs the recommendation notice on one shared instance. It fetches the answer for the "push"
 * command, stores the interval the answer names, and then either presents a web page or offers one
 * application in an alert. The instance is the delegate of both the page and the alert. Each path
 * that does not end in opening a store page calls passOn, which starts the other notice with its
 * built-in address. The check counter in user defaults is sent as "ct" and raised on every check.
 */
#include "shell/notices/PushUtility.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "shell/notices/MakerServerRequest.h"
#include "shell/notices/MakerSettings.h"
#include "shell/notices/NoticeQuery.h"
#include "shell/notices/OtherService.h"
#include "shell/notices/UtilityInfoViewController.h"

using platform::localizedString;

PushUtility& PushUtility::sharedPushUtility() {
    // Lives until the process ends.
    static PushUtility* instance = new PushUtility;
    return *instance;
}

// The address and the controller are stored before checkPush, because getAppPushURL and the later
// presentation both read them.
void PushUtility::initAndCheckPushURLWithRootController(const QString& pushURL,
                                                        platform::ViewController* rootController) {
    PushUtility& push = sharedPushUtility();
    push.m_pushURL = pushURL;
    push.m_rootViewController = rootController;
    push.checkPush();
}

QUrl PushUtility::getAppPushURL() const {
    const qint64 counter = platform::UserDefaults::standard().integerForKey(kCounterKey);
    return NoticeQuery::requestURL(m_pushURL, QLatin1String("push"),
                                   MakerSettings::packageIdentifier(), counter);
}

void PushUtility::checkPush() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // The counter sent is the value before the increment. A stored 3 goes out as "ct=3", and 4 is
    // saved at once, without waiting for the answer.
    const qint64 counter = defaults.integerForKey(kCounterKey);
    MakerServerRequest::get(getAppPushURL(), this, [this](const std::optional<QByteArray>& answer) {
        answerArrived(answer);
    });
    defaults.setIntegerForKey(counter + 1, kCounterKey);
    defaults.synchronize();
}

void PushUtility::answerArrived(const std::optional<QByteArray>& answer) {
    const std::optional<QJsonObject> decoded =
        answer ? MakerServerRequest::decodeObject(*answer) : std::nullopt;
    // A missing or undecodable answer, a non-object answer, or one whose "status" is not true goes
    // straight to the other notice.
    if (!decoded || !decoded->value(QLatin1String("status")).toBool()) {
        passOn();
        return;
    }
    const QJsonObject& info = *decoded;
    // A non-zero "show_type" chooses the web page; zero or a missing field chooses the application
    // list. The interval is stored before the link is checked, so a refused page still updates it.
    if (info.value(QLatin1String("show_type")).toInteger() != 0) {
        storeInterval(info);
        const QString link = info.value(QLatin1String("show_url")).toString();
        platform::ViewController* root = m_rootViewController;
        // A root controller that has been deleted reads as null through the QPointer, and then no
        // page is shown.
        if (!MakerSettings::linkFromServerIsSafe(QUrl(link)) || !root) {
            platform::log(
                QStringLiteral("Error: the recommended page \"%1\" is not shown").arg(link));
            passOn();
            return;
        }
        auto* page = new UtilityInfoViewController;
        page->setDelegate(this);
        m_infoController = page;
        // The page is presented before its load starts; from here the chain continues only through
        // didClickCancel.
        root->presentModalViewControllerAnimated(page, true);
        page->loadUrlWithTitleShouldCancel(
            QUrl(link), localizedString(QStringLiteral("Recommended APP")), true);
        return;
    }
    const std::optional<QJsonObject> app =
        pickApplication(info.value(QLatin1String("apps")).toArray());
    // The interval is stored whether or not an application was picked.
    storeInterval(info);
    if (!app) {
        passOn();
        return;
    }
    m_appInfo = *app;
    auto* alert =
        new platform::AlertView(m_appInfo.value(QLatin1String("app_name")).toString(),
                                m_appInfo.value(QLatin1String("app_description")).toString(), this,
                                localizedString(QStringLiteral("cancel_button")),
                                {localizedString(QStringLiteral("confirm_button"))});
    alert->show();
}

// Non-object entries are dropped first. Each round draws one remaining entry at random and removes
// it, so every entry is tried at most once. With three candidates, one installed and one with a
// refused store link, the loop returns the third in any draw order; with none usable, it returns
// nothing.
std::optional<QJsonObject> PushUtility::pickApplication(const QJsonArray& apps) const {
    QList<QJsonObject> remaining;
    for (const QJsonValue& entry : apps) {
        if (entry.isObject()) {
            remaining.append(entry.toObject());
        }
    }
    const platform::Application& application = platform::Application::sharedApplication();
    while (!remaining.isEmpty()) {
        const qsizetype index = QRandomGenerator::global()->bounded(remaining.size());
        const QJsonObject app = remaining.takeAt(index);
        // An entry without a launch scheme cannot be detected as installed, so it stays a
        // candidate.
        const QUrl launch(app.value(QLatin1String("app_launch_type")).toString());
        if (!launch.scheme().isEmpty() && application.canOpenURL(launch)) {
            continue;  // installed already
        }
        const QString store = app.value(QLatin1String("app_store_url")).toString();
        if (!MakerSettings::linkFromServerIsSafe(QUrl(store))) {
            platform::log(QStringLiteral("Error: refused the store link \"%1\"").arg(store));
            continue;
        }
        return app;
    }
    return std::nullopt;
}

void PushUtility::storeInterval(const QJsonObject& answer) {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // A missing or non-number "push_interval" stores 0.
    defaults.setIntegerForKey(answer.value(QLatin1String("push_interval")).toInteger(),
                              kIntervalKey);
    defaults.synchronize();
}

void PushUtility::alertViewClickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex) {
    // Index 1 is the confirm button; Cancel (index 0) and any other index continue the chain.
    if (buttonIndex != 1) {
        passOn();
        return;
    }
    // The link was checked when the application was picked; the chain ends here.
    platform::Application::sharedApplication().openURL(
        QUrl(m_appInfo.value(QLatin1String("app_store_url")).toString()));
}

// Closing the recommended page continues the chain.
void PushUtility::didClickCancel(UtilityInfoViewController* controller) {
    passOn();
}

// The empty address makes the other notice use its built-in base.
void PushUtility::passOn() {
    OtherService::initAndCheckUpdateWithUpdateURLWithRootController(QString(),
                                                                    m_rootViewController);
}

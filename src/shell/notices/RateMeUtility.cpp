/*
 * Counts launches in user defaults and, on every eleventh, shows a rating alert whose delegate is
 * the single process-wide instance. initAndCheckRate stores the store identifier on that instance
 * and then runs checkForRate. The alert's answer reads that identifier to open the review page.
 * Choosing to rate sets a flag in user defaults, and from then on both the entry and the check
 * return at once.
 */
#include "shell/notices/RateMeUtility.h"

#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "shell/notices/MakerSettings.h"

// Created on first call and never deleted, so the alert's delegate pointer to it stays valid for
// the whole process.
RateMeUtility& RateMeUtility::shareRateMeUtility() {
    // Lives until the process ends.
    static RateMeUtility* instance = new RateMeUtility;
    return *instance;
}

void RateMeUtility::initAndCheckRate(const QString& appID) {
    if (appID.isEmpty() || platform::UserDefaults::standard().boolForKey(kDontCheckAgainKey)) {
        return;
    }
    RateMeUtility& utility = shareRateMeUtility();
    utility.m_appID = appID;
    utility.checkForRate();
}

void RateMeUtility::checkForRate() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    if (defaults.boolForKey(kDontCheckAgainKey)) {
        return;
    }
    // Example: a stored 10 makes this launch 11, which prompts; 11 is stored, so the next prompt
    // comes at 22.
    const qint64 launches = defaults.integerForKey(kCheckTimesKey) + 1;
    if (launches % kLaunchesPerPrompt == 0) {
        showRateAlert();
    }
    // Written after the prompt decision and flushed at once, so this launch is counted even if the
    // process ends soon after.
    defaults.setIntegerForKey(launches, kCheckTimesKey);
    defaults.synchronize();
}

void RateMeUtility::showRateAlert() {
    auto* alert = new platform::AlertView(
        getRateMeLocalizedString(QStringLiteral("rateme_alert_title")),
        getRateMeLocalizedString(QStringLiteral("rateme_alert_message")), this,
        getRateMeLocalizedString(QStringLiteral("rateme_alert_cancel_button")),
        {getRateMeLocalizedString(QStringLiteral("rateme_alert_rate_button"))});
    alert->show();
}

QString RateMeUtility::getRateMeLocalizedString(const QString& key) {
    return platform::localizedString(key);
}

QUrl RateMeUtility::getAppReviewsURLString(const QString& identifier) {
    return QUrl::fromEncoded(
        QStringLiteral("itms-apps://%1/WebObjects/MZStore.woa/wa/viewContentsUserReviews"
                       "?type=Purple+Software&id=")
                .arg(MakerSettings::storeHost())
                .toUtf8() +
            QUrl::toPercentEncoding(identifier),
        QUrl::StrictMode);
}

void RateMeUtility::alertViewClickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex) {
    // Index 0 is the cancel button and index 1 the rate button; cancelling leaves the counter
    // running toward the next prompt.
    if (buttonIndex != 1) {
        return;
    }
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // The flag is set before the store opens, so the user is not asked again even if opening the
    // link does nothing.
    defaults.setBoolForKey(true, kDontCheckAgainKey);
    defaults.synchronize();
    platform::Application::sharedApplication().openURL(getAppReviewsURLString(m_appID));
}

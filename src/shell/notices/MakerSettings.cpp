/*
 * Reads each build setting through BuildSetting::value with its variable name and its compiled
 * value, so an override of the same name wins. Two addresses lose their trailing slashes so
 * callers can append paths that begin with "/". The ad key and channel choose between two
 * accounts, and the store link prefix is built from the store host. linkFromServerIsSafe combines
 * the http check with that prefix to vet links taken from server answers.
 */
#include "shell/notices/MakerSettings.h"

#include "platform/http/HttpAddress.h"
#include "platform/services/BuildSetting.h"

// The compiled values come from src/CMakeLists.txt.

using platform::BuildSetting;

namespace {

QString withoutTrailingSlash(QString text) {
    while (text.endsWith(QLatin1Char('/'))) {
        text.chop(1);
    }
    return text;
}

}  // namespace

QString MakerSettings::packageIdentifier() {
    return BuildSetting::value("PELMORA_BUNDLE_IDENTIFIER", PELMORA_BUNDLE_IDENTIFIER);
}

QString MakerSettings::packageVersion() {
    return BuildSetting::value("PELMORA_BUNDLE_VERSION", PELMORA_BUNDLE_VERSION);
}

QString MakerSettings::noticeServerURL() {
    return withoutTrailingSlash(
        BuildSetting::value("PELMORA_NOTICE_SERVER_URL", PELMORA_NOTICE_SERVER_URL));
}

QUrl MakerSettings::makerWebSite() {
    return QUrl(BuildSetting::value("PELMORA_MAKER_WEB_SITE", PELMORA_MAKER_WEB_SITE));
}

QString MakerSettings::freeAppListURL() {
    return BuildSetting::value("PELMORA_FREE_APP_LIST_URL", PELMORA_FREE_APP_LIST_URL);
}

QString MakerSettings::recommendAppURL() {
    return BuildSetting::value("PELMORA_RECOMMEND_APP_URL", PELMORA_RECOMMEND_APP_URL);
}

QString MakerSettings::storeHost() {
    return BuildSetting::value("PELMORA_STORE_HOST", PELMORA_STORE_HOST);
}

QString MakerSettings::storeWebPrefix() {
    return BuildSetting::value("PELMORA_STORE_WEB_PREFIX", PELMORA_STORE_WEB_PREFIX);
}

QUrl MakerSettings::freeEditorStoreURL() {
    return QUrl(
        BuildSetting::value("PELMORA_FREE_EDITOR_STORE_URL", PELMORA_FREE_EDITOR_STORE_URL));
}

QUrl MakerSettings::paidEditorStoreURL() {
    return QUrl(
        BuildSetting::value("PELMORA_PAID_EDITOR_STORE_URL", PELMORA_PAID_EDITOR_STORE_URL));
}

QUrl MakerSettings::quivraStoreURL() {
    return QUrl(BuildSetting::value("PELMORA_QUIVRA_STORE_URL", PELMORA_QUIVRA_STORE_URL));
}

// Account 1 selects the first key; any other number, including 0 or 3, selects the second.
QString MakerSettings::adApplicationKey(int account) {
    return account == 1 ? BuildSetting::value("PELMORA_AD_KEY_1", PELMORA_AD_KEY_1)
                        : BuildSetting::value("PELMORA_AD_KEY_2", PELMORA_AD_KEY_2);
}

QString MakerSettings::adReportingChannel(int account) {
    return account == 1 ? BuildSetting::value("PELMORA_AD_CHANNEL_1", PELMORA_AD_CHANNEL_1)
                        : BuildSetting::value("PELMORA_AD_CHANNEL_2", PELMORA_AD_CHANNEL_2);
}

QString MakerSettings::adPublisherIdentifier() {
    return BuildSetting::value("PELMORA_AD_PUBLISHER_ID", PELMORA_AD_PUBLISHER_ID);
}

QString MakerSettings::adServiceURL() {
    return withoutTrailingSlash(
        BuildSetting::value("PELMORA_AD_SERVICE_URL", PELMORA_AD_SERVICE_URL));
}

QString MakerSettings::adWebURL() {
    return BuildSetting::value("PELMORA_AD_WEB_URL", PELMORA_AD_WEB_URL);
}

QString MakerSettings::adApplicationName() {
    return BuildSetting::value("PELMORA_AD_APP_NAME", PELMORA_AD_APP_NAME);
}

QString MakerSettings::adKeywords() {
    return BuildSetting::value("PELMORA_AD_KEYWORDS", PELMORA_AD_KEYWORDS);
}

QString MakerSettings::storeAppLinkPrefix() {
    return QStringLiteral("itms-apps://%1/").arg(storeHost());
}

bool MakerSettings::linkFromServerIsSafe(const QUrl& url) {
    // A relative link such as "/page" has no scheme and is refused before any scheme check.
    if (!url.isValid() || url.isRelative()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    // toLower makes "HTTPS" match here too; http and https links are judged only by isHttpAddress,
    // never by the store prefix.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return platform::isHttpAddress(url);
    }
    return url.toString().startsWith(storeAppLinkPrefix(), Qt::CaseInsensitive);
}

/*
 * Checks MakerSettings' built-in server addresses and its rule for which links from the maker's
 * servers may be opened. The first test removes the environment overrides that tests use to point
 * servers at this machine. It then reads each address and restores the overrides, so later tests
 * still reach the local fake server. The second test runs a table of links through
 * linkFromServerIsSafe.
 */
#include "shell/notices/MakerSettings.h"

#include <gtest/gtest.h>

#include "support/PlatformTest.h"

namespace {

class MakerSettingsTest : public testsupport::PlatformTest {};

TEST_F(MakerSettingsTest, TheBuiltInServersAreHttps) {
    // Tests point the servers at this machine; the values a build ships are read without that.
    const QList<QByteArray> settings = {"PELMORA_NOTICE_SERVER_URL", "PELMORA_FREE_APP_LIST_URL",
                                        "PELMORA_RECOMMEND_APP_URL", "PELMORA_AD_SERVICE_URL"};
    QList<QByteArray> previous;
    for (const QByteArray& setting : settings) {
        // The current values are saved in settings order, so the loop below can restore each one
        // by the same index.
        previous << qgetenv(setting.constData());
        qunsetenv(setting.constData());
    }
    for (const QString& address :
         {MakerSettings::noticeServerURL(), MakerSettings::freeAppListURL(),
          MakerSettings::recommendAppURL(), MakerSettings::adServiceURL(),
          MakerSettings::makerWebSite().toString(), MakerSettings::storeWebPrefix()}) {
        // The address is streamed so that a failure names which setting is not https.
        EXPECT_TRUE(address.startsWith(QLatin1String("https://"))) << address.toStdString();
    }
    for (qsizetype i = 0; i < settings.size(); ++i) {
        qputenv(settings[i].constData(), previous[i]);
    }
}

TEST_F(MakerSettingsTest, OnlyWebAndStoreLinksFromServersMayBeOpened) {
    const struct {
        const char* link;
        bool safe;
    } cases[] = {
        {"https://store.platform.example/app/harnel", true},
        {"http://www.pelmora.example/news", true},
        {"itms-apps://store.platform.example/app/id1", true},
        {"itms-apps://store.platform.example.evil.example/app", false},
        {"itms-apps://elsewhere.example/app", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"Dornvale:Pelmora:op", false},
        {"https:///no-host", false},
        {"/relative/page", false},
        {"", false},
    };
    // Web links with a host pass, and so do store-scheme links whose host is exactly the store
    // host. A longer host that only starts with the store host fails, as do another host, a local
    // file, script, a custom scheme, an empty host, a relative path and an empty link.
    for (const auto& c : cases) {
        EXPECT_EQ(MakerSettings::linkFromServerIsSafe(QUrl(QString::fromLatin1(c.link))), c.safe)
            << c.link;
    }
}

}  // namespace

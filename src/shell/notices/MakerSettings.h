// The build settings of the maker's services and of the application package: server addresses,
// store pages, the package's identifier and version, and the ad banner's accounts. Each is a
// CMake cache variable compiled into MakerSettings.cpp that the environment variable or user
// default of the same name overrides (platform::BuildSetting); the committed values are
// placeholders on ".example" hosts. Values are never logged.
//
// Links that come from the maker's servers are outside input: linkFromServerIsSafe says which
// of them the application may hand to the system. Any thread.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class MakerSettings {
public:
    MakerSettings() = delete;

    // The package ("CFBundleIdentifier", "CFBundleVersion").
    static QString packageIdentifier();
    static QString packageVersion();

    // The notice server's base address (https), without a trailing slash.
    static QString noticeServerURL();
    // The maker's web site, opened from the version screen.
    static QUrl makerWebSite();
    // The recommended-applications page and the recommendation request; both already hold a
    // query, so parameters are appended with "&".
    static QString freeAppListURL();
    static QString recommendAppURL();

    // The platform store: the host of its store application's links ("itms-apps://<host>/...")
    // and the prefix of its web pages.
    static QString storeHost();
    static QString storeWebPrefix();
    // Store pages of the editor applications and of the photo-sharing application.
    static QUrl freeEditorStoreURL();
    static QUrl paidEditorStoreURL();
    static QUrl quivraStoreURL();

    // The ad banner's accounts: the mediation application key and reporting channel of the first
    // and the second account, the ad network's publisher identifier, the service's addresses and
    // the promoted product's name and keywords.
    static QString adApplicationKey(int account);
    static QString adReportingChannel(int account);
    static QString adPublisherIdentifier();
    static QString adServiceURL();
    static QString adWebURL();
    static QString adApplicationName();
    static QString adKeywords();

    // Whether a link taken from a server's answer may be opened: http and https addresses, and
    // store links ("itms-apps://<store host>/..."). Anything else (file, javascript, other
    // applications' schemes) is refused.
    [[nodiscard]] static bool linkFromServerIsSafe(const QUrl& url);
    // The prefix of store-application links, "itms-apps://<store host>/".
    static QString storeAppLinkPrefix();
};

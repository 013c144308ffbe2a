// The application delegate: stands in for the phone's application delegate protocol. Every
// method is optional; the defaults do nothing (finish-launching answers true, open-URL answers
// false: "not handled").
#pragma once

#include <QUrl>
#include <QVariantMap>

namespace platform {

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool applicationDidFinishLaunchingWithOptions(const QVariantMap& options) {
        return true;
    }
    virtual void applicationWillResignActive() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationWillTerminate() {}
    virtual bool applicationHandleOpenURL(const QUrl& url) { return false; }
};

}  // namespace platform

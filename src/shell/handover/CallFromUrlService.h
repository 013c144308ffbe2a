// The state of one hand-over edit for another application: whether one runs, the caller's return
// scheme and the editor shown for it. One process-wide instance; CallFromUrlUtil is the API the
// rest of the application uses. The state lives in memory only: an edit abandoned without an
// answer leaves nothing behind. Main thread only.
#pragma once

#include <QPointer>
#include <QString>

#include "platform/ui/ViewController.h"

class CallFromUrlService {
public:
    static CallFromUrlService& sharedManager();

    CallFromUrlService(const CallFromUrlService&) = delete;
    CallFromUrlService& operator=(const CallFromUrlService&) = delete;

    // The editor shown for the caller; not owned (its presenter owns it).
    platform::ViewController* displayedController() const { return m_displayedController.data(); }
    void setDisplayedController(platform::ViewController* controller) {
        m_displayedController = controller;
    }
    QString fromAppUrl() const { return m_fromAppUrl; }
    void setFromAppUrl(const QString& fromAppUrl) { m_fromAppUrl = fromAppUrl; }
    bool isCalledFromOtherApp() const { return m_isCalledFromOtherApp; }
    void setIsCalledFromOtherApp(bool called) { m_isCalledFromOtherApp = called; }

private:
    CallFromUrlService() = default;

    QPointer<platform::ViewController> m_displayedController;
    QString m_fromAppUrl;
    bool m_isCalledFromOtherApp = false;
};

// The recommendation notice: the second of the maker-server notices. The answer either names a
// web page (shown with Cancel) or lists the maker's applications; one not installed on this
// device is picked at random and offered in an alert. Confirming opens its store page and ends
// the chain; anything else (no answer, nothing to show, every application installed, Cancel,
// the page closed) lets the other notice follow. One instance per process. Main thread only.
//
// An application whose store link is not one the application may open is left out.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1String>
#include <QObject>
#include <QPointer>

#include <optional>

#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "shell/notices/UtilityInfoViewController.h"
#include "shell/notices/UtilityInfoViewControllerDelegate.h"

class PushUtility : public QObject,
                    public platform::AlertViewDelegate,
                    public UtilityInfoViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr QLatin1String kCounterKey{"PushUtility_Key_Current_CheckTimes"};
    static constexpr QLatin1String kIntervalKey{"PushUtility_Key_CheckTimeInterval"};

    static PushUtility& sharedPushUtility();
    // `pushURL` empty means the built-in address; `rootController` presents the web page.
    static void initAndCheckPushURLWithRootController(const QString& pushURL,
                                                      platform::ViewController* rootController);

    platform::ViewController* rootViewController() const { return m_rootViewController; }
    QString pushURL() const { return m_pushURL; }
    // The application offered in the alert.
    QJsonObject appInfo() const { return m_appInfo; }
    UtilityInfoViewController* infoController() const { return m_infoController; }

    QUrl getAppPushURL() const;
    void checkPush();

    void alertViewClickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex) override;
    void didClickCancel(UtilityInfoViewController* controller) override;

private:
    PushUtility() = default;
    void answerArrived(const std::optional<QByteArray>& answer);
    // A random application of the answer that is not installed, or nothing.
    std::optional<QJsonObject> pickApplication(const QJsonArray& apps) const;
    void storeInterval(const QJsonObject& answer);
    void passOn();

    QPointer<platform::ViewController> m_rootViewController;
    QString m_pushURL;
    QJsonObject m_appInfo;
    QPointer<UtilityInfoViewController> m_infoController;
};

// What the update notice (UpdateUtility) and the other notice (OtherService) share: one request
// to the notice server with a launch counter, and an answer of one shape, shown as an alert or
// as a web page. Each subclass names its query, its counter and what follows when the notice
// ends without sending the user away (passOn).
//
// Links in an answer are outside input: an answer whose link is not one the application may
// open (MakerSettings::linkFromServerIsSafe) is treated as undecodable. Main thread only.
#pragma once

#include <QJsonObject>
#include <QLatin1String>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "shell/notices/UtilityInfoViewController.h"
#include "shell/notices/UtilityInfoViewControllerDelegate.h"

class UpdateNoticeService : public QObject,
                            public platform::AlertViewDelegate,
                            public UtilityInfoViewControllerDelegate {
    Q_OBJECT
public:
    platform::ViewController* rootViewController() const { return m_rootViewController; }
    // The stored base address; empty means the built-in one.
    QString updateURL() const { return m_updateURL; }
    QString appid() const { return m_appid; }
    QJsonObject jsonInfo() const { return m_jsonInfo; }
    UtilityInfoViewController* infoController() const { return m_infoController; }

    // The request address: the base, then the parameters with the counter before this check.
    QUrl getAppUpdateURL(const QString& identifier) const;
    void checkUpdate();

    void alertViewClickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex) override;
    void didClickCancel(UtilityInfoViewController* controller) override;

protected:
    struct Kind {
        QLatin1String command;     // "update" or "other"
        QLatin1String counterKey;  // the user default counting the checks
        bool answersPageClosing;   // whether closing the web page passes on
    };
    explicit UpdateNoticeService(Kind kind);

    void initAndCheck(const QString& address, platform::ViewController* rootController);
    // The notice ended without sending the user away.
    virtual void passOn() = 0;

private:
    void answerArrived(const std::optional<QByteArray>& answer);
    void showAlert(const QString& title, bool optional);
    void showPage(const QString& title, bool optional);

    Kind m_kind;
    QPointer<platform::ViewController> m_rootViewController;
    QString m_updateURL;
    QString m_appid;
    QJsonObject m_jsonInfo;
    QPointer<UtilityInfoViewController> m_infoController;
    bool m_optionalUpdate = true;
};

// Renren: our small Renren client, made with the application's Renren API key and application
// id. It signs the user in on the service's sign-in page (SocialClient; with a valid session it
// starts no sign-in and answers at once) and makes one kind of request: a POST to
// "<api host>/restserver.do" whose parameters name the method ("method") and carry "v" = "1.0",
// "format" = "JSON" and the access token. Main thread only.
#pragma once

#include "platform/core/DelegatePointer.h"
#include "share/services/SocialClient.h"
#include "share/services/renren/RRSessionDelegate.h"

class Renren : public SocialClient {
    Q_OBJECT
public:
    Renren(const QString& appKey, const QString& appId, QObject* parent = nullptr);

    void setHosts(const QUrl& dialogHost, const QUrl& apiHost, const QUrl& callbackURL);
    QString appId() const { return m_appId; }

    void authorizeDelegate(const QStringList& permissions, RRSessionDelegate* delegate);
    void logout(RRSessionDelegate* delegate);

    [[nodiscard]] SocialRequest* requestWithParamsAndDelegate(SocialParams params,
                                                              RequestDelegate* delegate);

protected:
    void sessionDidLogin() override;
    void sessionDidNotLogin(bool cancelled) override;
    void sessionDidLogout() override;

private:
    QString m_appId;
    QUrl m_apiHost;
    platform::DelegatePointer<RRSessionDelegate> m_sessionDelegate;
};

// Facebook: our small Facebook client, made with the application's Facebook application id. It
// signs the user in on the service's sign-in page (SocialClient) and makes the two kinds of
// request the sharer uses: a graph request (GET "<graph host>/<path>") and a request of an older
// method (GET or POST "<api host>/method/<name>" with "format" = "json"). Every request carries
// the access token. Main thread only.
#pragma once

#include "platform/core/DelegatePointer.h"
#include "share/services/SocialClient.h"
#include "share/services/facebook/FBSessionDelegate.h"

class Facebook : public SocialClient {
    Q_OBJECT
public:
    explicit Facebook(const QString& appId, QObject* parent = nullptr);

    // Where the sign-in page, the graph and the older methods are (scheme, host and port), and
    // the callback address the sign-in page sends the browser on to.
    void setHosts(const QUrl& dialogHost, const QUrl& graphHost, const QUrl& apiHost,
                  const QUrl& callbackURL);

    void authorizeDelegate(const QStringList& permissions, FBSessionDelegate* delegate);
    void logout(FBSessionDelegate* delegate);

    [[nodiscard]] SocialRequest* requestWithGraphPathAndDelegate(const QString& graphPath,
                                                                 FBRequestDelegate* delegate);
    [[nodiscard]] SocialRequest* requestWithMethodNameAndParamsAndHttpMethodAndDelegate(
        const QString& methodName, SocialParams params, const QString& httpMethod,
        FBRequestDelegate* delegate);

protected:
    void sessionDidLogin() override;
    void sessionDidNotLogin(bool cancelled) override;
    void sessionDidLogout() override;

private:
    QUrl m_graphHost;
    QUrl m_apiHost;
    platform::DelegatePointer<FBSessionDelegate> m_sessionDelegate;
};

// FakeOAuthSharer: a generic OAuth 1.0a sharer pointed at a FakeOAuthService, for the tests of the
// OAuth sharer base.
#pragma once

#include <QString>
#include <QUrl>

#include "share/FakeOAuthService.h"
#include "share/services/PstOAuthSharer.h"

class FakeOAuthSharer : public PstOAuthSharer {
public:
    // `base` is the fake service's address; `id` names the sharer's credentials and settings.
    FakeOAuthSharer(const QString& base, const QString& id) : m_id(id) {
        setConsumerKey(QString::fromLatin1(FakeOAuthService::kConsumerKey));
        setSecretKey(QString::fromLatin1(FakeOAuthService::kConsumerSecret));
        setRequestURL(QUrl(base + QStringLiteral("/oauth/request_token")));
        setAuthorizeURL(QUrl(base + QStringLiteral("/oauth/authorize")));
        setAccessURL(QUrl(base + QStringLiteral("/oauth/access_token")));
        setVerifyURL(QUrl(base + QStringLiteral("/verify")));
        setAuthorizeCallbackURL(QUrl(base + QStringLiteral("/callback")));
    }
    QString sharerTitle() const override { return QStringLiteral("Fake"); }
    QString sharerId() const override { return m_id; }
    bool haveUserInfo() const override { return true; }

private:
    QString m_id;
};

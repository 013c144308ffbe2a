// PstTumblr: posts a text, a link or a photo with a caption to Tumblr with the user's e-mail
// address and password. It signs in through the login form; the service checks the pair and only
// then are both kept in the secret store. It keeps no user file, so it is signed in exactly when
// both values are stored. The service's host and its sign-up address are settings of the build.
// The password travels in every request and is never logged. Main thread only.
#pragma once

#include <QPointer>

#include <QUrl>

#include "share/services/PstSharer.h"
#include "share/transport/PstOAuthFetcher.h"

class PstTumblr : public PstSharer {
    Q_OBJECT
public:
    static constexpr qint64 kPictureLimitBytes = 10485760;

    explicit PstTumblr(QObject* parent = nullptr);

    QString sharerTitle() const override { return QStringLiteral("Tumblr"); }
    bool canShareURL() const override { return true; }
    bool canShareText() const override { return true; }
    bool canShareImage() const override { return true; }
    bool shareRequiresInternetConnection() const override { return true; }
    bool requiresAuthentication() const override { return true; }
    QList<PstFormField> authorizationFormFields() const override;
    QString authorizationFormCaption() const override;
    QList<PstFormField> shareFormFieldsForType(PstShareType) const override { return {}; }

    void authorizationFormValidate(PstFormController* form) override;
    void cancelSignInRequest() override;
    bool validateItem() override;
    bool send() override;

    // The form encoding of a value: "&amp;" read as "&", then everything but RFC 3986's
    // unreserved characters percent-encoded (so "&", "+", "=" and "#" survive the form).
    static QByteArray formEncode(const QString& value);
    // The form body of a text or link post (the stored e-mail address and password first).
    static QByteArray writeForm(const PstShareItem& item, const QString& email,
                                const QString& password);
    // The multipart body of a photo post; `jpeg` is copied once, into the body.
    static QByteArray photoBody(const PstShareItem& item, const QString& email,
                                const QString& password, const QByteArray& jpeg);
    // The report of a post the service did not take, by its status (0: no answer at all).
    static QString postFailureText(int status);

    // The request of a photo post to the service at `host`, ready for the fetcher.
    static PstOAuthRequest photoRequest(const QUrl& host, const PstShareItem& item,
                                        const QString& email, const QString& password,
                                        const QByteArray& jpeg);

private:
    // The sign-in's answer to the request sent for the form `sent`.
    void authFinished(const PstOAuthTicket& ticket, const QPointer<PstFormController>& sent);
    void sendFinished(int status);
    QString storedValue(const QString& key) const;

    PstOAuthFetcher m_fetcher;
};

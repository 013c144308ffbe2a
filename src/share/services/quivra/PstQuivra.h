// PstQuivra: the sharer of the maker's own photo service. Its account is bound to this
// installation: the login form's e-mail and password go to the service once (the password
// encrypted, never stored), and the service's user identifier then signs the sharer in. A share
// fits the picture into 400 x 400 and hands it to the three-step uploader (PstUploadFile).
// Main thread only.
#pragma once

#include <QImage>
#include <QPointer>

#include <memory>

#include "share/services/PstSharer.h"
#include "share/services/quivra/PstNetworkService.h"
#include "share/services/quivra/PstUploadFile.h"

class PstQuivra : public PstSharer, public PstNetworkServiceDelegate, public UploadS3FileDelegate {
    Q_OBJECT
public:
    static constexpr qreal kMaxSide = 400;

    explicit PstQuivra(QObject* parent = nullptr);
    ~PstQuivra() override;

    QString sharerTitle() const override;
    bool canShareURL() const override { return false; }
    bool canShareText() const override { return true; }
    bool canShareImage() const override { return true; }
    bool canShareOffline() const override { return false; }
    bool requiresAuthentication() const override { return true; }
    bool shareRequiresInternetConnection() const override { return true; }
    bool haveUserInfo() const override { return true; }
    bool skipWithAuthorizingFailed() const override { return true; }
    bool canFollow() const override { return false; }
    QList<PstFormField> authorizationFormFields() const override;
    QUrl serviceBaseURL() const override;

    bool isAuthorized() override;
    void authorizationFormValidate(PstFormController* form) override;
    void cancelSignInRequest() override;
    void logout() override;
    bool send() override;
    // The picture fitted into 400 x 400 points, never enlarged.
    [[nodiscard]] static QImage processImage(const QImage& picture);
    void sendRequest() {}

    // The shareBind request for these values, ready to send.
    static QString bindRequestUrl(const QString& email, const QString& password);

    PstUploadFile* anUploader() const { return m_anUploader; }

    void networkSeriviceRequestDidFinishLoad(PstNetworkService* service,
                                             const QByteArray& answer) override;
    void networkSeriviceRequestDidFailLoad(PstNetworkService* service,
                                           const QString& reason) override;
    void uploadDidFinishUploadWithResponse(PstUploadFile* upload,
                                           const QByteArray& response) override;
    void uploadDidFailUploadWithReason(PstUploadFile* upload, const QString& reason) override;

private:
    void dropNetService();

    std::unique_ptr<PstNetworkService> m_netService;
    QPointer<PstUploadFile> m_anUploader;
    // The e-mail of the running binding, kept until it is stored; the password never is.
    QString m_bindingEmail;
};

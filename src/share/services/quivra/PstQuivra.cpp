/*
 * Signs the photo-service sharer in by binding this installation, and shares pictures through the
 * uploader. Sign-in sends the form's e-mail and the encrypted password in one signed shareBind
 * request. A successful answer's user identifier is stored in the check service and in the
 * sharer's user info, and only the e-mail is kept, for the settings page. A share fits the
 * picture, encodes it as JPEG and hands it to a new PstUploadFile, whose delegate calls end the
 * send. Each helper is detached before it is dropped, so an abandoned request sends no callback.
 */
#include "share/services/quivra/PstQuivra.h"

#include <QBuffer>
#include <QPainter>

#include "platform/core/Bundle.h"
#include "platform/services/DeviceFacts.h"
#include "platform/ui/AlertView.h"
#include "share/services/Pst.h"
#include "share/services/quivra/PstQuivraCheckService.h"
#include "share/transport/PstServiceAnswer.h"
#include "shell/widgets/PstActivityIndicator.h"

using platform::localizedString;

namespace {

// These are the form keys; the e-mail's key also names its stored auth value.
const QString kUserNameKey = QStringLiteral("QuivraShareUserName");
const QString kPasswordKey = QStringLiteral("QuivraSharePassword");

void showAlert(const QString& title) {
    auto* alert =
        new platform::AlertView(localizedString(title), QString(), nullptr,
                                localizedString(QStringLiteral("MODAL_ALERT_OK_BTN")), {});
    alert->show();
}

}  // namespace

PstQuivra::PstQuivra(QObject* parent) : PstSharer(parent) {}

PstQuivra::~PstQuivra() {
    dropNetService();
}

QString PstQuivra::sharerTitle() const {
    return localizedString(QStringLiteral("QuivraShare"));
}

QList<PstFormField> PstQuivra::authorizationFormFields() const {
    return {{localizedString(QStringLiteral("Email")), kUserNameKey, PstFormField::Type::Text, {}},
            {localizedString(QStringLiteral("Password")),
             kPasswordKey,
             PstFormField::Type::SecureText,
             {}}};
}

QUrl PstQuivra::serviceBaseURL() const {
    return QUrl(PstNetworkService::serviceBaseAddress());
}

bool PstQuivra::isAuthorized() {
    // Both the stored identifier and the restored user info are needed, and resumeUserInfo is not
    // called while no identifier is stored.
    return !PstQuivraCheckService::sharedService()->userId().isEmpty() && resumeUserInfo();
}

QString PstQuivra::bindRequestUrl(const QString& email, const QString& password) {
    const auto encoded = &PstNetworkService::encodedQueryValue;
    // The password is encrypted under the service key. Every value, the cipher's padding included,
    // is percent-encoded before signing, so the signature covers the encoded query.
    const QString cipher = PstNetworkService::webSafeBase64StringWithAES256EncryptKey(
        password, PstNetworkService::serviceKey());
    return PstNetworkService::getSystemRequestUrlToServer(
        QStringLiteral(
            "/PhotoServer/system.shtml?action=shareBind&UUID=%1&langType=%2&userId=%3&passWord=%4")
            .arg(encoded(platform::DeviceFacts::uniqueIdentifier()),
                 encoded(PstNetworkService::preferredLanguage()), encoded(email), encoded(cipher)));
}

void PstQuivra::authorizationFormValidate(PstFormController* form) {
    m_bindingEmail = form->valueForKey(kUserNameKey);
    // An earlier binding is dropped first, so its answer cannot arrive for this one.
    dropNetService();
    m_netService = std::make_unique<PstNetworkService>();
    m_netService->setDelegate(this);
    m_netService->requestWithUrl(bindRequestUrl(m_bindingEmail, form->valueForKey(kPasswordKey)));
    authorizDidStart();
    if (m_netService) {  // a request that failed at once has ended already
        displaySignInActivity(localizedString(QStringLiteral("Connecting...")));
    }
}

void PstQuivra::cancelSignInRequest() {
    dropNetService();
    m_bindingEmail.clear();
}

void PstQuivra::dropNetService() {
    if (m_netService) {
        m_netService->setDelegate(nullptr);
        m_netService->cancel();
        // deleteLater is used rather than delete because this runs inside the service's own
        // delegate call.
        m_netService.release()->deleteLater();
    }
}

void PstQuivra::networkSeriviceRequestDidFinishLoad(PstNetworkService* /*service*/,
                                                    const QByteArray& answer) {
    dropNetService();
    PstActivityIndicator::currentIndicator()->hide();
    const std::optional<PstServiceAnswer> reply = PstServiceAnswer::fromXml(answer);
    // A binding is its user identifier: without one the device would look signed in to nobody.
    const QString userID = reply ? reply->userID.trimmed() : QString();
    if (!reply || !reply->successAsInteger() || userID.isEmpty()) {
        m_bindingEmail.clear();
        authorizDidFailWithError(
            localizedString(QStringLiteral("There was an error while authorizing")));
        return;
    }
    PstQuivraCheckService* check = PstQuivraCheckService::sharedService();
    // Storing the identifier and setting the skip flag stop the check service from asking about
    // this installation again.
    check->saveUserId(userID);
    PstUser user;
    user.setUserID(userID);
    // When the answer has no name, the identifier is shown instead.
    user.setUserName(reply->userName.isEmpty() ? userID : reply->userName);
    setUser(user);
    userInfoSave();
    check->setShouldSkipCheckUser(true);
    // Only the e-mail is kept, for the settings page: the service's identifier signs in, so the
    // password has no reader and stays out of every store.
    (void)setAuthValueForKey(std::exchange(m_bindingEmail, QString()), kUserNameKey);
    if (pendingForm() != nullptr) {
        Pst::currentHelper().hideCurrentViewController(true);
    }
    authorizDidFinish();
}

void PstQuivra::networkSeriviceRequestDidFailLoad(PstNetworkService* /*service*/,
                                                  const QString& /*reason*/) {
    dropNetService();
    m_bindingEmail.clear();
    PstActivityIndicator::currentIndicator()->hide();
    showAlert(QStringLiteral("Network Error!"));
    authorizDidFailWithErrorShown(localizedString(QStringLiteral("Network Error!")));
}

void PstQuivra::logout() {
    PstSharer::logout();
    // Removing the identifier and the user info makes isAuthorized return false.
    PstQuivraCheckService::sharedService()->removeUserId();
    userInfoClean();
}

QImage PstQuivra::processImage(const QImage& picture) {
    // Sizes are in points: 1600 x 1200 pixels at ratio 2 are 800 x 600 points, which scale to 400
    // x 300, and the result has that many pixels.
    qreal w = picture.width() / picture.devicePixelRatio();
    qreal h = picture.height() / picture.devicePixelRatio();
    if (w > kMaxSide) {
        h = h / w * kMaxSide;
        w = kMaxSide;
    }
    // This second check catches tall pictures, including those the first step left more than 400
    // high.
    if (h > kMaxSide) {
        w = w / h * kMaxSide;
        h = kMaxSide;
    }
    // The size is at least 1 x 1, so a sliver never rounds to an empty image. The white fill shows
    // through transparent areas because RGB32 has no alpha.
    QImage fitted(QSize(qMax(1, qRound(w)), qMax(1, qRound(h))), QImage::Format_RGB32);
    fitted.fill(Qt::white);
    QPainter painter(&fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(w, h)), picture);
    return fitted;
}

bool PstQuivra::send() {
    // A running upload is detached and cancelled before it is replaced, so only the new one
    // reports.
    if (m_anUploader) {
        m_anUploader->setDelegate(nullptr);
        m_anUploader->cancel();
        m_anUploader->deleteLater();
    }
    m_anUploader = new PstUploadFile(QStringLiteral("Velk"), this);
    m_anUploader->setDelegate(this);
    const QImage picture = processImage(item().image);
    sendDidStart();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The JPEG is written at quality 50, and the title is percent-encoded for the upload.
    picture.save(&buffer, "JPG", 50);
    m_anUploader->uploadToS3WithDataDescriptionFileType(
        jpeg, PstNetworkService::encodedQueryValue(item().title), QStringLiteral("jpg"));
    // This always reports that the send started; the outcome comes from the uploader's delegate
    // calls.
    return true;
}

void PstQuivra::uploadDidFinishUploadWithResponse(PstUploadFile* /*upload*/,
                                                  const QByteArray& /*response*/) {
    sendDidFinish();
}

void PstQuivra::uploadDidFailUploadWithReason(PstUploadFile* /*upload*/,
                                              const QString& /*reason*/) {
    sendDidFailWithError(QString());
    showAlert(QStringLiteral("Upload Failed!"));
}

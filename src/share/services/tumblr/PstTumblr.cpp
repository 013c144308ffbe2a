/*
 * Signs in to Tumblr and posts to it with plain, unsigned POST requests that carry the e-mail
 * address and password. The sign-in sends the form's pair to /api/authenticate, and authFinished
 * calls keepSignInOfForm only when the answering form is still the one shown and the status is 200
 * or 201. A send reads the stored pair back and builds either a url-encoded form (writeForm) for
 * text and links or a multipart body (photoBody) for a reduced JPEG, both to /api/write. Every
 * answer ends in sendFinished, and so does every connection failure, as status 0.
 */
#include "share/services/tumblr/PstTumblr.h"

#include "platform/core/Bundle.h"
#include "platform/services/BuildSetting.h"
#include "share/services/Pst.h"
#include "share/transport/PstJpegReducer.h"
#include "share/transport/PstMultipartBody.h"
#include "shell/widgets/PstActivityIndicator.h"

using namespace platform;

namespace {

// The field keys of the login form; the same names read the stored values back and name the e-mail
// and password fields of the multipart body.
const QString kEmail = QStringLiteral("email");
const QString kPassword = QStringLiteral("password");
// These texts go through localizedString: kInvalid for a 403 answer, kServiceError for other
// refused sign-ins and for a post answered 500, and kPostError for any other refused post.
const QString kInvalid = QStringLiteral("Invalid email or password.");
const QString kServiceError =
    QStringLiteral("The service encountered an error. Please try again later.");
const QString kPostError = QStringLiteral("There was a sending your post to Tumblr.");

// The service takes a write or a sign-in with 200 or 201; anything else counts as refused,
// including 0 for no answer.
bool isAccepted(int status) {
    return status == 200 || status == 201;
}

// A switch is on only for "1" or for "true" in any letter case; any other value, such as "yes" or
// "0", counts as off.
bool customSwitch(const PstShareItem& item, const QString& key) {
    const QString value = item.customValueForKey(key);
    return value == QLatin1String("1") ||
           value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The credentials travel in the body, so these requests carry no OAuth signature, and their URL
// parameters start empty.
PstOAuthRequest plainPost(const QUrl& url) {
    PstOAuthRequest request(url, {});
    request.setSigning(PstOAuthRequest::Signing::None);
    request.setHTTPMethod(QStringLiteral("POST"));
    return request;
}

}  // namespace

// The host comes from the build setting, with the compiled value as its fallback.
PstTumblr::PstTumblr(QObject* parent) : PstSharer(parent) {
    setHost(QUrl(BuildSetting::value("PELMORA_TUMBLR_HOST", PELMORA_TUMBLR_HOST)));
}

// A plain e-mail field and a secure password field; authorizationFormValidate reads their keys
// back.
QList<PstFormField> PstTumblr::authorizationFormFields() const {
    return {{localizedString(QStringLiteral("Email")), kEmail, PstFormField::Type::Text, {}},
            {localizedString(QStringLiteral("Password")),
             kPassword,
             PstFormField::Type::SecureText,
             {}}};
}

// "%@" is the placeholder in the localised text, and it is replaced with the sign-up address from
// the build setting.
QString PstTumblr::authorizationFormCaption() const {
    return localizedString(QStringLiteral("Create a free account at %@"))
        .replace(QStringLiteral("%@"),
                 BuildSetting::value("PELMORA_TUMBLR_SIGNUP_URL", PELMORA_TUMBLR_SIGNUP_URL));
}

// A key that was never stored reads as an empty string, so a send with no stored pair still builds
// its body.
QString PstTumblr::storedValue(const QString& key) const {
    return getAuthValueForKey(key).value_or(QString());
}

// Example: "a &amp; b" first becomes "a & b", then "a%20%26%20b".
QByteArray PstTumblr::formEncode(const QString& value) {
    QString text = value;
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text.toUtf8().toPercentEncoding();
}

// The pair goes to the service before anything is kept. The form is held through QPointer, so
// authFinished can tell whether it still exists and whether it is the one shown.
void PstTumblr::authorizationFormValidate(PstFormController* form) {
    displaySignInActivity(localizedString(QStringLiteral("Logging In...")));
    PstOAuthRequest request = plainPost(apiURL(QStringLiteral("/api/authenticate")));
    request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    request.setHTTPBody("email=" + formEncode(form->valueForKey(kEmail)) +
                        "&password=" + formEncode(form->valueForKey(kPassword)));
    m_fetcher.fetchDataWithRequest(
        std::move(request),
        [this, sent = QPointer<PstFormController>(form)](
            const PstOAuthTicket& ticket, const QByteArray&) { authFinished(ticket, sent); },
        [this, sent = QPointer<PstFormController>(form)](const PstOAuthTicket&, const QString&) {
            // A connection failure has no answer, so a default ticket is passed to authFinished,
            // which treats it as a refused sign-in.
            authFinished(PstOAuthTicket{}, sent);
        });
}

void PstTumblr::cancelSignInRequest() {
    m_fetcher.cancel();
}

void PstTumblr::authFinished(const PstOAuthTicket& ticket,
                             const QPointer<PstFormController>& sent) {
    PstFormController* form = sendingForm();
    if (form == nullptr || form != sent) {
        // Cancel closed the form while the service was asked: the sign-in was given up, and the
        // values it would keep went with the form. The display goes unless another sign-in
        // shows it.
        if (form == nullptr) {
            if (PstActivityIndicator* indicator = PstActivityIndicator::existingIndicator()) {
                indicator->hide();
            }
        }
        return;
    }
    // The indicator shown by displaySignInActivity is hidden before either outcome is reported.
    if (PstActivityIndicator* indicator = PstActivityIndicator::existingIndicator()) {
        indicator->hide();
    }
    // Example: 403 reports kInvalid, while 500, 404 or a default ticket report kServiceError.
    if (!isAccepted(ticket.status)) {
        authorizDidFailWithError(localizedString(ticket.status == 403 ? kInvalid : kServiceError));
        return;
    }
    if (!keepSignInOfForm(form)) {
        return;  // the sign-in failed, saying why
    }
    // The login screen closes only after the pair is kept; then the base class is told that the
    // sign-in finished.
    Pst::currentHelper().hideCurrentViewController(true);
    authorizDidFinish();
}

// Beyond the base checks, a picture needs a caption: an Image item with an empty title fails with
// the localised "Error message to share".
bool PstTumblr::validateItem() {
    if (!PstSharer::validateItem()) {
        return false;
    }
    if (item().shareType == PstShareType::Image && item().title.isEmpty()) {
        setLastError(localizedString(QStringLiteral("Error message to share")));
        return false;
    }
    return true;
}

// The field order is the credentials, the twitter switch, the optional tags and slug, the private
// switch, then the type fields. A slug is sent whenever its key is present, even when empty.
// Anything that is not a link posts as type regular, with an optional title and a body that may be
// empty.
QByteArray PstTumblr::writeForm(const PstShareItem& item, const QString& email,
                                const QString& password) {
    QByteArray form = "email=" + formEncode(email) + "&password=" + formEncode(password);
    form += customSwitch(item, QStringLiteral("twitter")) ? "&send-to-twitter=auto"
                                                          : "&send-to-twitter=no";
    if (!item.tags.isEmpty()) {
        form += "&tags=" + formEncode(item.tags);
    }
    if (item.customValues.contains(QStringLiteral("slug"))) {
        form += "&slug=" + formEncode(item.customValueForKey(QStringLiteral("slug")));
    }
    form += customSwitch(item, QStringLiteral("private")) ? "&private=1" : "&private=0";
    if (item.shareType == PstShareType::URL) {
        form += "&type=link&url=" + item.URL.toEncoded().toPercentEncoding();
        if (!item.title.isEmpty()) {
            form += "&name=" + formEncode(item.title);
        }
    } else {
        form += "&type=regular";
        if (!item.title.isEmpty()) {
            form += "&title=" + formEncode(item.title);
        }
        form += "&body=" + formEncode(item.text);
    }
    return form;
}

// Fields go in the order added. Tags, caption and slug go only when set, the two switches always
// go, and the picture goes last.
QByteArray PstTumblr::photoBody(const PstShareItem& item, const QString& email,
                                const QString& password, const QByteArray& jpeg) {
    PstMultipartBody body;
    body.setLeadingLineBreak();
    body.addField(kEmail, email);
    body.addField(kPassword, password);
    body.addField(QStringLiteral("type"), QStringLiteral("photo"));
    if (!item.tags.isEmpty()) {
        body.addField(QStringLiteral("tags"), item.tags);
    }
    if (!item.title.isEmpty()) {
        body.addField(QStringLiteral("caption"), item.title);
    }
    if (item.customValues.contains(QStringLiteral("slug"))) {
        body.addField(QStringLiteral("slug"), item.customValueForKey(QStringLiteral("slug")));
    }
    body.addField(QStringLiteral("private"), customSwitch(item, QStringLiteral("private"))
                                                 ? QStringLiteral("1")
                                                 : QStringLiteral("0"));
    body.addField(QStringLiteral("twitter"), customSwitch(item, QStringLiteral("twitter"))
                                                 ? QStringLiteral("auto")
                                                 : QStringLiteral("no"));
    // The service reads the transfer line; the Content-Type is what a strict reader needs.
    body.addFile(QStringLiteral("data"), QStringLiteral("upload.jpg"), QStringLiteral("image/jpeg"),
                 jpeg, "Content-Transfer-Encoding: image/jpg\r\n");
    return std::move(body).data();
}

PstOAuthRequest PstTumblr::photoRequest(const QUrl& host, const PstShareItem& item,
                                        const QString& email, const QString& password,
                                        const QByteArray& jpeg) {
    // The absolute path replaces any path already on `host`, so a bare test host can be passed in.
    PstOAuthRequest request = plainPost(host.resolved(QUrl(QStringLiteral("/api/write"))));
    request.setValueForHTTPHeaderField(PstMultipartBody::contentType(), "Content-Type");
    request.setHTTPBody(photoBody(item, email, password, jpeg));
    return request;
}

// A failed validation is reported through sendDidFailWithError and returns false before any
// request is made. Text and links use the form body, pictures use the multipart request, and any
// other kind fails at once.
bool PstTumblr::send() {
    if (!validateItem()) {
        sendDidFailWithError(lastError());
        return false;
    }
    PstOAuthRequest request = plainPost(apiURL(QStringLiteral("/api/write")));
    switch (item().shareType) {
        case PstShareType::Text:
        case PstShareType::URL:
            request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
            request.setHTTPBody(writeForm(item(), storedValue(kEmail), storedValue(kPassword)));
            break;
        case PstShareType::Image:
            // The request built above is replaced by one on serviceBaseURL(). The picture is
            // reduced with kPictureLimitBytes as its limit before it goes into the body.
            request =
                photoRequest(serviceBaseURL(), item(), storedValue(kEmail), storedValue(kPassword),
                             PstJpegReducer::jpegDataForImage(item().image, kPictureLimitBytes));
            break;
        default:
            sendDidFailWithError({});
            return false;
    }
    // A connection that failed before any answer counts as any other status.
    m_fetcher.fetchDataWithRequest(
        std::move(request),
        [this](const PstOAuthTicket& ticket, const QByteArray&) { sendFinished(ticket.status); },
        [this](const PstOAuthTicket&, const QString&) { sendFinished(0); });
    sendDidStart();
    return true;
}

// Example: 403 gives kInvalid, 500 gives kServiceError, and 0, 404 or any other status gives
// kPostError.
QString PstTumblr::postFailureText(int status) {
    if (status == 403) {
        return localizedString(kInvalid);
    }
    return localizedString(status == 500 ? kServiceError : kPostError);
}

// Only a 403 asks for a new sign-in, since that is the answer reported as an invalid e-mail or
// password.
void PstTumblr::sendFinished(int status) {
    if (isAccepted(status)) {
        sendDidFinish();
    } else {
        sendDidFailWithErrorShouldRelogin(postFailureText(status), status == 403);
    }
}

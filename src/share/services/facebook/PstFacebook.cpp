/*
 * Connects the generic client sharer to the Facebook client. The constructor reads the four
 * addresses from build settings and stores them. makeClient builds a Facebook client from the
 * stored values later, so setHosts affects only clients made after it. Each sharer step (sign-in,
 * logout, user info, upload, text, friends) is one call on that client with this object as its
 * delegate.
 */
#include "share/services/facebook/PstFacebook.h"

#include "platform/services/BuildSetting.h"
#include "share/services/facebook/Facebook.h"

namespace {

// A setting of the build, which the environment or the user defaults can override.
QUrl setting(const char* name, const char* compiledValue) {
    // The value BuildSetting gives for `name`, with the compiled value as fallback, is read as an
    // address.
    return QUrl(platform::BuildSetting::value(name, compiledValue));
}

}  // namespace

PstFacebook::PstFacebook(QObject* parent) : PstClientSharer(parent) {
    setHosts(setting("PELMORA_FACEBOOK_DIALOG_HOST", PELMORA_FACEBOOK_DIALOG_HOST),
             setting("PELMORA_FACEBOOK_GRAPH_HOST", PELMORA_FACEBOOK_GRAPH_HOST),
             setting("PELMORA_FACEBOOK_API_HOST", PELMORA_FACEBOOK_API_HOST),
             setting("PELMORA_FACEBOOK_CALLBACK_URL", PELMORA_FACEBOOK_CALLBACK_URL));
}

void PstFacebook::setHosts(const QUrl& dialogHost, const QUrl& graphHost, const QUrl& apiHost,
                           const QUrl& callbackURL) {
    m_dialogHost = dialogHost;
    // The graph host goes to the base through setHost; makeClient passes serviceBaseURL() as the
    // client's graph host.
    setHost(graphHost);
    m_apiHost = apiHost;
    m_callbackURL = callbackURL;
}

Facebook* PstFacebook::facebook() const {
    // Gives nullptr when client() is null or not a Facebook.
    return qobject_cast<Facebook*>(client());
}

SocialClient* PstFacebook::makeClient() {
    auto* facebook = new Facebook(
        platform::BuildSetting::value("PELMORA_FACEBOOK_APP_ID", PELMORA_FACEBOOK_APP_ID), this);
    facebook->setHosts(m_dialogHost, serviceBaseURL(), m_apiHost, m_callbackURL);
    return facebook;
}

void PstFacebook::authorizeClient() {
    // Passing this as the session delegate routes the outcome through fbDidLogin or fbDidNotLogin
    // to clientDidLogin or clientDidNotLogin.
    facebook()->authorizeDelegate(
        {QStringLiteral("publish_stream"), QStringLiteral("offline_access")}, this);
}

void PstFacebook::logoutClient() {
    facebook()->logout(this);
}

SocialRequest* PstFacebook::startUserInfoRequest() {
    return facebook()->requestWithGraphPathAndDelegate(QStringLiteral("me"), this);
}

std::optional<PstUser> PstFacebook::userFromMe(const QVariant& answer) {
    // Only a map, a JSON object, is accepted; a list or scalar answer gives nullopt.
    if (answer.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return userFromRecord(answer.toMap(), QStringLiteral("id"));
}

SocialRequest* PstFacebook::startUploadRequest() {
    // When item().image holds a QImage, this POST goes out as a multipart body with a
    // "picture.jpg" file part beside the "caption" field.
    return facebook()->requestWithMethodNameAndParamsAndHttpMethodAndDelegate(
        QStringLiteral("photos.upload"),
        {{QStringLiteral("picture"), item().image}, {QStringLiteral("caption"), item().title}},
        QStringLiteral("POST"), this);
}

SocialRequest* PstFacebook::startTextRequest() {
    // Sent as a GET, so the message travels percent-encoded in the query.
    return facebook()->requestWithMethodNameAndParamsAndHttpMethodAndDelegate(
        QStringLiteral("stream.publish"), {{QStringLiteral("message"), item().text}},
        QStringLiteral("GET"), this);
}

SocialRequest* PstFacebook::startFriendsRequest() {
    // "session_key" carries the legacy API key setting, sent in the query of a GET.
    return facebook()->requestWithMethodNameAndParamsAndHttpMethodAndDelegate(
        QStringLiteral("friends.getAppUsers"),
        {{QStringLiteral("session_key"),
          platform::BuildSetting::value("PELMORA_FACEBOOK_API_KEY", PELMORA_FACEBOOK_API_KEY)}},
        QStringLiteral("GET"), this);
}

/*
 * Adapts the shared client-based sharer to Renren. It makes the Renren client from the build's API
 * key, application id and hosts, and turns each sharer step (sign-in, logout, user info, upload,
 * friends) into a call on that client. The answers come back to this object as the session or
 * request delegate.
 */
#include "share/services/renren/PstRenren.h"

#include "platform/core/Bundle.h"
#include "platform/services/BuildSetting.h"
#include "share/services/renren/Renren.h"

namespace {

// A setting of the build, which the environment or the user defaults can override.
QUrl setting(const char* name, const char* compiledValue) {
    // The setting's value as a URL; the compiled value applies when nothing overrides it.
    return QUrl(platform::BuildSetting::value(name, compiledValue));
}

const QString kMethod = QStringLiteral("method");

}  // namespace

PstRenren::PstRenren(QObject* parent) : PstClientSharer(parent) {
    setHosts(setting("PELMORA_RENREN_DIALOG_HOST", PELMORA_RENREN_DIALOG_HOST),
             setting("PELMORA_RENREN_API_HOST", PELMORA_RENREN_API_HOST),
             setting("PELMORA_RENREN_CALLBACK_URL", PELMORA_RENREN_CALLBACK_URL));
}

void PstRenren::setHosts(const QUrl& dialogHost, const QUrl& apiHost, const QUrl& callbackURL) {
    m_dialogHost = dialogHost;
    // The API host goes to the base class, which hands it back as serviceBaseURL; the dialog host
    // and callback are kept here until makeClient reads them.
    setHost(apiHost);
    m_callbackURL = callbackURL;
}

QString PstRenren::sharerTitle() const {
    return platform::localizedString(QStringLiteral("Renren"));
}

Renren* PstRenren::renren() const {
    // Null when there is no client yet or the client is not a Renren client.
    return qobject_cast<Renren*>(client());
}

SocialClient* PstRenren::makeClient() {
    auto* renren = new Renren(
        platform::BuildSetting::value("PELMORA_RENREN_API_KEY", PELMORA_RENREN_API_KEY),
        platform::BuildSetting::value("PELMORA_RENREN_APP_ID", PELMORA_RENREN_APP_ID), this);
    // The hosts are copied into the client when it is made, so a later setHosts does not change an
    // existing client.
    renren->setHosts(m_dialogHost, serviceBaseURL(), m_callbackURL);
    return renren;
}

void PstRenren::authorizeClient() {
    renren()->authorizeDelegate({QStringLiteral("photo_upload")}, this);
}

void PstRenren::logoutClient() {
    renren()->logout(this);
}

SocialRequest* PstRenren::startUserInfoRequest() {
    return renren()->requestWithParamsAndDelegate(
        {{kMethod, QStringLiteral("users.getInfo")},
         {QStringLiteral("fields"), QStringLiteral("uid,name")}},
        this);
}

std::optional<PstUser> PstRenren::userFromUsersGetInfo(const QVariant& answer) {
    const QVariantList users = answer.toList();
    // Only the first record is used; a value that is not a list, an empty list, or a first element
    // that is not a map gives nullopt.
    if (answer.typeId() != QMetaType::QVariantList || users.isEmpty() ||
        users.first().typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return userFromRecord(users.first().toMap(), QStringLiteral("uid"));
}

SocialRequest* PstRenren::startUploadRequest() {
    // The picture and its caption both come from the current item.
    return renren()->requestWithParamsAndDelegate({{kMethod, QStringLiteral("photos.upload")},
                                                   {QStringLiteral("upload"), item().image},
                                                   {QStringLiteral("caption"), item().title}},
                                                  this);
}

SocialRequest* PstRenren::startFriendsRequest() {
    return renren()->requestWithParamsAndDelegate(
        {{kMethod, QStringLiteral("friends.getAppFriends")}}, this);
}

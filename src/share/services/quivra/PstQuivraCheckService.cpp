/*
 * Keeps the bound user identifier and the skip flag in user defaults, and asks the service whether
 * this installation is bound. sendRequest starts a shareQuery through its own PstNetworkService.
 * When the answer carries a user identifier, it is stored, the skip flag is set, the sharer is
 * allowed to share and its user file is written, so later loads send nothing. A failed or empty
 * answer changes nothing, so the next call asks again.
 */
#include "share/services/quivra/PstQuivraCheckService.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/DeviceFacts.h"
#include "share/ShareNames.h"
#include "share/services/PstSharer.h"
#include "share/services/PstUserFile.h"
#include "share/transport/PstServiceAnswer.h"

using platform::UserDefaults;

namespace {

const QString kUserIdKey = QStringLiteral("QuivraShareUserId");
const QString kSkipCheckKey = QStringLiteral("ShouldSkipCheckUser");
const QString kSharerId = sharenames::kPstQuivra;

}  // namespace

PstQuivraCheckService::PstQuivraCheckService() : QObject(QCoreApplication::instance()) {}

PstQuivraCheckService* PstQuivraCheckService::sharedService() {
    static QMutex lock;
    // A QPointer is used, so an instance destroyed along with the application object is made anew
    // rather than returned dangling.
    static QPointer<PstQuivraCheckService> instance;
    const QMutexLocker locker(&lock);
    if (!instance) {
        instance = new PstQuivraCheckService;
    }
    return instance;
}

QString PstQuivraCheckService::userId() const {
    // The value is read anew on every call; nothing is cached here.
    return UserDefaults::standard().stringForKey(kUserIdKey);
}

void PstQuivraCheckService::saveUserId(const QString& userId) {
    UserDefaults::standard().setStringForKey(userId, kUserIdKey);
}

void PstQuivraCheckService::removeUserId() {
    UserDefaults::standard().removeObjectForKey(kUserIdKey);
}

bool PstQuivraCheckService::shouldSkipCheckUser() const {
    return UserDefaults::standard().boolForKey(kSkipCheckKey);
}

void PstQuivraCheckService::setShouldSkipCheckUser(bool skip) {
    UserDefaults::standard().setBoolForKey(skip, kSkipCheckKey);
}

QString PstQuivraCheckService::checkRequestUrl() {
    return PstNetworkService::getSystemRequestUrlToServer(
        QStringLiteral("/PhotoServer/system.shtml?action=shareQuery&UUID=%1&langType=%2")
            .arg(PstNetworkService::encodedQueryValue(platform::DeviceFacts::uniqueIdentifier()),
                 PstNetworkService::encodedQueryValue(PstNetworkService::preferredLanguage())));
}

void PstQuivraCheckService::sendRequest() {
    // A non-null service means a check is already running, so a second call never starts a
    // parallel one.
    if (shouldSkipCheckUser() || !userId().isEmpty() || m_netService ||
        !PstNetworkService::isServiceConfigured()) {
        return;
    }
    m_netService = std::make_unique<PstNetworkService>();
    m_netService->setDelegate(this);
    m_netService->requestWithUrl(checkRequestUrl());
}

void PstQuivraCheckService::cancelRequest() {
    if (m_netService) {
        m_netService->setDelegate(nullptr);
        m_netService->cancel();
        // deleteLater is used because this runs inside the service's delegate call.
        m_netService.release()->deleteLater();
    }
}

void PstQuivraCheckService::saveUserInfoWithIDAndUserName(const QString& userID,
                                                          const QString& userName) {
    PstUser user;
    user.setUserID(userID);
    user.setUserName(userName);
    (void)PstUserFile::write(
        QStringLiteral("%1/UserInfo/%2.plist").arg(platform::Sandbox::documentsPath(), kSharerId),
        user, PstUserFile::EmptyAttributes::Write);
}

void PstQuivraCheckService::networkSeriviceRequestDidFinishLoad(PstNetworkService* /*service*/,
                                                                const QByteArray& answer) {
    cancelRequest();
    // An empty or whitespace-only answer is dropped without parsing or logging.
    if (answer.trimmed().isEmpty()) {
        return;
    }
    const std::optional<PstServiceAnswer> reply = PstServiceAnswer::fromXml(answer);
    // Only an identifier makes a binding: a success without one leaves the device unbound, so the
    // next load asks again.
    const QString userID = reply ? reply->userID.trimmed() : QString();
    if (!reply || !reply->successAsInteger() || userID.isEmpty()) {
        return;
    }
    // The identifier, skip flag, share permission and user file are set together, so the next
    // sendRequest returns at once.
    saveUserId(userID);
    setShouldSkipCheckUser(true);
    PstSharer::setCanShare(kSharerId, true);
    saveUserInfoWithIDAndUserName(userID, reply->userName.isEmpty() ? userID : reply->userName);
}

void PstQuivraCheckService::networkSeriviceRequestDidFailLoad(PstNetworkService* /*service*/,
                                                              const QString& /*reason*/) {
    cancelRequest();
    // The failure is only logged: the skip flag stays unset and the service is gone, so the next
    // sendRequest asks again.
    platform::log(QStringLiteral("Error!"));
}

// PstQuivraCheckService: the process-wide binding checker of the maker's photo service. It holds
// the bound user identifier in user defaults (read on every call), asks the service once per
// home-screen load whether this installation is already bound, and on a positive answer signs
// the photo-service sharer in. An answer without a user identifier never counts as bound.
// Main thread only; the instance is made under a lock.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "share/services/quivra/PstNetworkService.h"

class PstQuivraCheckService : public QObject, public PstNetworkServiceDelegate {
    Q_OBJECT
public:
    static PstQuivraCheckService* sharedService();

    // The stored bound user identifier; empty when not bound.
    QString userId() const;
    void saveUserId(const QString& userId);
    void removeUserId();
    bool shouldSkipCheckUser() const;
    void setShouldSkipCheckUser(bool skip);

    // The binding check; nothing is sent while a user is bound, a check or binding succeeded, or
    // the service address is the build's placeholder (a start then stays quiet).
    void sendRequest();
    void cancelRequest();
    bool isChecking() const { return m_netService != nullptr; }

    // Writes the photo-service sharer's user file with that identifier and name.
    void saveUserInfoWithIDAndUserName(const QString& userID, const QString& userName);

    // The shareQuery request of this installation, ready to send.
    static QString checkRequestUrl();

    void networkSeriviceRequestDidFinishLoad(PstNetworkService* service,
                                             const QByteArray& answer) override;
    void networkSeriviceRequestDidFailLoad(PstNetworkService* service,
                                           const QString& reason) override;

private:
    PstQuivraCheckService();

    std::unique_ptr<PstNetworkService> m_netService;
};

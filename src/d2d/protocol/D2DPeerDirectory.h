// The peers the device link knows and the rules of trust in them. The peer entries live in the
// directory's peer model (D2DPeerModel, with no screen): services that discovery resolved, and
// entries added by address; an entry is listed once its profile arrived. The peer screens show
// that model. A peer is trusted only when its profile names an acceptable device identifier that
// no other entry claims, and only from the addresses its entry resolved to. A device claimed by
// two entries is disputed while both stay: neither is listed nor trusted, and when one of them
// leaves, the other is listed and trusted as if it had come alone. Nothing a peer sends ever
// rewrites this device's own record.
//
// Main thread only.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <memory>

#include "d2d/discovery/D2DPeerModel.h"
#include "d2d/store/D2DNetService.h"

class D2DPeerDirectory {
public:
    // What a peer's profile answer made of its entry.
    enum class Profile { Refused, Own, Contested, Listed };

    D2DPeerDirectory();
    D2DPeerDirectory(const D2DPeerDirectory&) = delete;
    D2DPeerDirectory& operator=(const D2DPeerDirectory&) = delete;

    // The model holding the entries; discovery feeds it, the screens show it.
    D2DPeerModel& model() { return m_model; }

    // The peer entries (resolved) and those whose profile arrived (listed).
    const D2DNetServiceList& userinfos() const { return m_model.userinfos(); }
    const D2DNetServiceList& displayServices() const { return m_model.displayServices(); }

    // A new entry for a service known by address: not listed until its profile arrived.
    std::shared_ptr<D2DNetService> addEntry(const std::shared_ptr<platform::NetService>& service);
    // The entry of the service at "host:port"; null when none.
    std::shared_ptr<D2DNetService> entryOfRemoteHost(const QString& remoteHost) const;
    // Takes a profile answer of the entry at "host:port". Own: it was this device's own
    // service, now dropped from the lists.
    Profile profileArrived(const std::shared_ptr<D2DNetService>& entry, const QByteArray& answer);

    // The peer entry whose profile names this device identifier, when exactly one entry claims
    // it and `from` is one of that entry's addresses (a null `from` skips the address check).
    std::shared_ptr<D2DNetService> confirmedEntry(const QString& deviceID,
                                                  const QHostAddress& from = {}) const;

    // Whether the stored record of a device may be written from what a peer sent.
    static bool mayWritePeerRecord(const QString& deviceID);
    // Stores a peer's record as history when none with its device identifier is stored; false
    // when that was refused or could not be written (said in the log).
    static bool saveConnectionHistoryWithUser(const std::shared_ptr<D2DUserInfoDO>& user);
    // Marks a peer chatted with ("1") and writes its record (or keeps it as history when none is
    // stored), unless its record may not be written; a failure is said in the log.
    static void rememberPeer(const std::shared_ptr<D2DUserInfoDO>& user);

    // The address requests to a peer go to.
    static QString hostAndPort(const platform::NetService& service);

private:
    // The entries whose profile names that device, in the order they were resolved.
    D2DNetServiceList claimantsOf(const QString& deviceID) const;
    // Lists the one entry left claiming that device, when only one is.
    void listSoleClaimant(const QString& deviceID);

    D2DPeerModel m_model;
};

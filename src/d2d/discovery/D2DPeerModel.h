// The device link's peers, with no screen: the network services found (sorted by name after each
// batch), one peer entry per resolved service or per service added by address (userinfos; its
// user record is empty until the peer's profile arrives), and the entries whose profile arrived,
// in the order of arrival (displayServices, the peers listed). Discovery (D2DPeerBrowsing) and
// the peer directory change it; the peer screens show it and the directory reads it.
//
// Every change is followed by `changed`; a new entry also by `entryAdded`, an entry that left the
// lists also by `entryRemoved`. The lists are read only here and changed only through the
// functions below, so no change goes unannounced.
//
// Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

#include "d2d/store/D2DNetService.h"

class D2DPeerModel : public QObject {
    Q_OBJECT
public:
    using ServiceList = QList<std::shared_ptr<platform::NetService>>;

    explicit D2DPeerModel(QObject* parent = nullptr);

    const ServiceList& services() const { return m_services; }
    const D2DNetServiceList& userinfos() const { return m_userinfos; }
    const D2DNetServiceList& displayServices() const { return m_displayServices; }

    // A service found by browsing; the list is sorted by name once no more are coming.
    void addFoundService(const std::shared_ptr<platform::NetService>& service, bool moreComing);
    // A service that went away: gone from the found services, and the first entry holding it
    // from both entry lists.
    void removeFoundService(const platform::NetService& service, bool moreComing);
    // Browsing starts over: no service is found yet (entries stay).
    void clearFoundServices();

    // A new entry for a service, not listed until its profile arrived.
    std::shared_ptr<D2DNetService> addEntry(const std::shared_ptr<platform::NetService>& service);
    // Lists an entry (once), after those listed before.
    void listEntry(const std::shared_ptr<D2DNetService>& entry);
    // Lists no entry whose profile names this device identifier.
    void unlistDevice(const QString& deviceID);
    // Drops an entry from both lists and its service from the found services.
    void removeEntry(const std::shared_ptr<D2DNetService>& entry);

    // The first entry holding a service equal to `service`; null when none.
    std::shared_ptr<D2DNetService> entryOfService(const platform::NetService& service) const;
    // The first entry whose peer has that device identifier / whose service is at "host:port";
    // null when none.
    std::shared_ptr<D2DNetService> searchD2DServiceByDeviceID(const QString& deviceID) const;
    std::shared_ptr<D2DNetService> searchD2DServiceByHost(const QString& hostAndPort) const;
    // "host:port" of a service: the address requests to a peer go to.
    static QString hostAndPort(const platform::NetService& service);

signals:
    void changed();
    void entryAdded(const std::shared_ptr<D2DNetService>& entry);
    void entryRemoved(const std::shared_ptr<D2DNetService>& entry);

private:
    // Services found in one batch are sorted once, after the last of the batch.
    void sortWhenBatchEnds(bool moreComing);

    ServiceList m_services;
    D2DNetServiceList m_userinfos;
    D2DNetServiceList m_displayServices;
};

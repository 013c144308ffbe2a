// A network service on the local network, standing in for the phone's network-service record:
// one this application publishes (name, type, domain, port) or one a NetServiceBrowser found,
// which can be resolved to a host name, a port and the host's IPv4 addresses.
//
// Built on DNS service discovery (Avahi's DNS-SD compatibility library and its daemon); the
// library's socket is watched on the thread's event loop, so every callback arrives there (the
// main thread). Publishing needs a service name; when another service already holds the name,
// the next free "<name> (2)", "<name> (3)"... is published instead and name() follows it.
//
// Not reproduced: TXT records, publishing with listening streams, monitoring.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

#include "platform/core/DelegatePointer.h"

class QTimer;

namespace platform {

class NetService;
class DnsSdOperation;

class NetServiceDelegate {
public:
    virtual ~NetServiceDelegate() = default;
    virtual void netServiceDidPublish(NetService* service) {}
    virtual void netServiceDidNotPublish(NetService* service, int errorCode) {}
    virtual void netServiceDidResolveAddress(NetService* service) {}
    virtual void netServiceDidNotResolve(NetService* service, int errorCode) {}
    virtual void netServiceDidStop(NetService* service) {}
};

class NetService : public QObject {
    Q_OBJECT
public:
    // A service to publish on `port`, or (port 0) one to resolve.
    NetService(const QString& domain, const QString& type, const QString& name, int port = 0,
               QObject* parent = nullptr);
    // The error a resolve that ran out of time reports.
    static constexpr int kResolveTimedOut = -65568;
    ~NetService() override;

    QString name() const { return m_name; }
    QString type() const { return m_type; }
    QString domain() const { return m_domain; }
    // Known once resolved; "host.local." form.
    QString hostName() const { return m_hostName; }
    int port() const { return m_port; }
    // IPv4 addresses of the resolved host, as they arrive.
    QList<QHostAddress> addresses() const { return m_addresses; }
    // Index of the network interface the service was found on (0 = any).
    quint32 interfaceIndex() const { return m_interfaceIndex; }
    void setInterfaceIndex(quint32 index) { m_interfaceIndex = index; }

    NetServiceDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(NetServiceDelegate* delegate) { m_delegate.reset(delegate); }

    // Publishes; the delegate hears didPublish (with the final name) or didNotPublish.
    void publish();
    // Resolves; `seconds` 0 means no time limit. The delegate hears didResolveAddress (host
    // name, port and the first address known) or didNotResolve.
    void resolveWithTimeout(double seconds);
    // Ends publishing or resolving.
    void stop();
    // A service known without discovery (a peer listed by address): resolved at once, as given.
    void setResolved(const QString& hostName, int port, const QList<QHostAddress>& addresses);

    // Same name, type and domain (names compare without regard to case, as DNS does).
    bool isEqual(const NetService& other) const;
    // Localised, case-insensitive order of the names.
    int localizedCaseInsensitiveCompareByName(const NetService& other) const;

    // The alternative name tried after `attempt` conflicts: "name (2)", "name (3)", ...
    static QString alternativeName(const QString& name, int attempt);

private:
    friend class NetServiceCallbacks;

    void registerName();
    void registered(int errorCode, const QString& name);
    void resolved(int errorCode, const QString& host, int port, quint32 interfaceIndex);
    void addressArrived(int errorCode, const QHostAddress& address);
    void resolveTimedOut();

    QString m_domain;
    QString m_type;
    QString m_baseName;
    QString m_name;
    QString m_hostName;
    int m_port = 0;
    quint32 m_interfaceIndex = 0;
    QList<QHostAddress> m_addresses;
    int m_conflicts = 0;
    bool m_resolveReported = false;
    DelegatePointer<NetServiceDelegate> m_delegate;
    std::shared_ptr<DnsSdOperation> m_operation;  // register or resolve
    std::shared_ptr<DnsSdOperation> m_addressQuery;
    QTimer* m_resolveTimer = nullptr;
};

}  // namespace platform

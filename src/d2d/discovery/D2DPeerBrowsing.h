// Discovery for the device link, with no screen: browses one service type in one domain and keeps
// a D2DPeerModel up to date with the services found and removed. For the device link it also
// resolves every service it finds at once (several resolves may run together), and a resolved
// service that no entry holds yet becomes a new peer entry of the model. Browsing runs from
// searchForServicesOfTypeInDomain until stop or the end of the object. Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

#include "d2d/discovery/D2DPeerModel.h"
#include "platform/services/NetServiceBrowser.h"

class D2DPeerBrowsing : public QObject,
                        public platform::NetServiceBrowserDelegate,
                        public platform::NetServiceDelegate {
    Q_OBJECT
public:
    explicit D2DPeerBrowsing(D2DPeerModel* model, QObject* parent = nullptr);
    ~D2DPeerBrowsing() override;

    D2DPeerModel* model() const { return m_model; }
    // Whether found services are resolved at once into peer entries (the device link's browsing).
    void setResolvesFoundServices(bool resolves) { m_resolvesFound = resolves; }

    // Restarts browsing from an empty list of found services. False when no browse could be
    // started.
    bool searchForServicesOfTypeInDomain(const QString& type, const QString& domain);
    void stop();

    void netServiceBrowserDidFindServiceMoreComing(
        platform::NetServiceBrowser* browser, const std::shared_ptr<platform::NetService>& service,
        bool moreComing) override;
    void netServiceBrowserDidRemoveServiceMoreComing(
        platform::NetServiceBrowser* browser, const std::shared_ptr<platform::NetService>& service,
        bool moreComing) override;
    void netServiceDidResolveAddress(platform::NetService* service) override;
    void netServiceDidNotResolve(platform::NetService* service, int errorCode) override;

private:
    // Takes a service out of the running resolves; null when it was not being resolved.
    std::shared_ptr<platform::NetService> takeResolving(const platform::NetService& service,
                                                        bool byIdentity);

    QPointer<D2DPeerModel> m_model;
    platform::NetServiceBrowser* m_browser = nullptr;  // a child
    bool m_resolvesFound = false;
    QList<std::shared_ptr<platform::NetService>> m_resolving;
};

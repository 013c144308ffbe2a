// Looks for network services of one type in one domain on the local network, standing in for
// the phone's network-service browser. Found and removed services are told to the delegate one
// by one; `moreComing` says whether the discovery library has further news in the same batch.
// A found service is a new NetService (not yet resolved) that the delegate may keep.
// Callbacks arrive on the thread's event loop (the main thread).
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

#include "platform/core/DelegatePointer.h"
#include "platform/services/NetService.h"

namespace platform {

class NetServiceBrowser;

class NetServiceBrowserDelegate {
public:
    virtual ~NetServiceBrowserDelegate() = default;
    virtual void netServiceBrowserDidFindServiceMoreComing(
        NetServiceBrowser* browser, const std::shared_ptr<NetService>& service, bool moreComing) {}
    virtual void netServiceBrowserDidRemoveServiceMoreComing(
        NetServiceBrowser* browser, const std::shared_ptr<NetService>& service, bool moreComing) {}
    virtual void netServiceBrowserDidNotSearch(NetServiceBrowser* browser, int errorCode) {}
};

class NetServiceBrowser : public QObject {
    Q_OBJECT
public:
    explicit NetServiceBrowser(QObject* parent = nullptr);
    ~NetServiceBrowser() override;

    NetServiceBrowserDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(NetServiceBrowserDelegate* delegate) { m_delegate.reset(delegate); }

    // Starts browsing (stopping a running browse first). False, with a log line, when the
    // discovery daemon cannot be reached; the delegate then also hears didNotSearch.
    bool searchForServicesOfTypeInDomain(const QString& type, const QString& domain);
    void stop();
    bool isSearching() const { return m_operation != nullptr; }

private:
    friend class NetServiceCallbacks;
    void browsed(bool added, bool moreComing, int errorCode, const QString& name,
                 const QString& type, const QString& domain, quint32 interfaceIndex);

    DelegatePointer<NetServiceBrowserDelegate> m_delegate;
    std::shared_ptr<DnsSdOperation> m_operation;
    QHash<QString, int> m_seen;  // interfaces each found service is seen on
};

}  // namespace platform

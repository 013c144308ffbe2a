// One running DNS-SD request (register, browse, resolve, record query) of Avahi's compatibility
// library, with its socket watched on the current thread's event loop. Internal to NetService
// and NetServiceBrowser.
//
// The library calls back from inside DNSServiceProcessResult, where the owner may stop the very
// request being served. So the request is shared: processing holds a reference, cancel() only
// marks it and forgets the owner, and the library's reference is released once processing
// returned. Callbacks read owner() and do nothing when it is null.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

struct _DNSServiceRef_t;

namespace platform {

class DnsSdOperation : public std::enable_shared_from_this<DnsSdOperation> {
public:
    using Ref = _DNSServiceRef_t*;

    explicit DnsSdOperation(QObject* owner) : m_owner(owner) {}
    ~DnsSdOperation();
    DnsSdOperation(const DnsSdOperation&) = delete;
    DnsSdOperation& operator=(const DnsSdOperation&) = delete;

    // Takes the library's reference (from a successful DNSService... call) and starts watching
    // its socket.
    void start(Ref ref);
    void cancel();
    QObject* owner() const { return m_cancelled ? nullptr : m_owner.data(); }
    Ref ref() const { return m_ref; }

    // Makes the library quiet about its compatibility layer; call before the first request.
    static void prepareLibrary();

private:
    void process();
    void release();

    QPointer<QObject> m_owner;
    Ref m_ref = nullptr;
    QPointer<QObject> m_notifier;
    bool m_processing = false;
    bool m_cancelled = false;
};

}  // namespace platform

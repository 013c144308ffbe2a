/*
 * Publishes and resolves DNS-SD services through the dns_sd C API, and also starts browsing for
 * NetServiceBrowser. Each request is a DnsSdOperation owned by the object that asked, and its
 * address is the context the library hands back. NetServiceCallbacks uses that context to turn
 * each callback into a call on the owner. Publishing runs publish, registerName and then
 * registered. Resolving runs resolveWithTimeout, then resolved (host and port), then an A-record
 * query that feeds addressArrived, racing an optional single-shot timer. stop cancels m_operation
 * and m_addressQuery and tells the delegate once.
 */
#include "platform/services/NetService.h"

#include <QTimer>

#include <arpa/inet.h>
#include <dns_sd.h>

#include <cstring>

#include "platform/core/Log.h"
#include "platform/services/DnsSdOperation.h"
#include "platform/services/NetServiceBrowser.h"

namespace platform {

namespace {

// Cap on renames tried before a name conflict is reported as didNotPublish; m_conflicts counts
// them across registerName and registered together.
constexpr int kMaxRenames = 99;

// Each temporary QByteArray lives until the end of the full dns_sd call expression, so its
// constData stays valid for the whole call.
QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

}  // namespace

// The library's C callbacks, forwarded to the owner of the operation when it is still there.
class NetServiceCallbacks {
public:
    // Reports the outcome of DNSServiceRegister; a non-empty name is taken as the name now held,
    // which can differ from the one asked for.
    static void DNSSD_API registered(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error,
                                     const char* name, const char*, const char*, void* context) {
        if (auto* service = target(context)) {
            service->registered(error, QString::fromUtf8(name ? name : ""));
        }
    }

    static void DNSSD_API resolved(DNSServiceRef, DNSServiceFlags, uint32_t interfaceIndex,
                                   DNSServiceErrorType error, const char*, const char* host,
                                   uint16_t port, uint16_t, const unsigned char*, void* context) {
        if (auto* service = target(context)) {
            // The library gives the port in network byte order; ntohs turns the bytes 0x00 0x50
            // into 80.
            service->resolved(error, QString::fromUtf8(host ? host : ""), ntohs(port),
                              interfaceIndex);
        }
    }

    static void DNSSD_API addressed(DNSServiceRef, DNSServiceFlags flags, uint32_t,
                                    DNSServiceErrorType error, const char*, uint16_t type, uint16_t,
                                    uint16_t length, const void* data, uint32_t, void* context) {
        auto* service = target(context);
        // A record going away (Add flag clear) is ignored, so addresses are never removed from the
        // list.
        if (!service || !(flags & kDNSServiceFlagsAdd)) {
            return;
        }
        // Anything but a clean 4-byte A record still reaches addressArrived, with a null address,
        // so a pending resolve is reported all the same.
        if (error != kDNSServiceErr_NoError || type != kDNSServiceType_A || length != 4) {
            service->addressArrived(error, QHostAddress());
            return;
        }
        quint32 networkOrder = 0;
        std::memcpy(&networkOrder, data, 4);
        service->addressArrived(error, QHostAddress(ntohl(networkOrder)));
    }

    static void DNSSD_API browsed(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                  DNSServiceErrorType error, const char* name, const char* type,
                                  const char* domain, void* context) {
        // The browse context is the browser's operation; when owner() yields no NetServiceBrowser,
        // the event is dropped.
        auto* operation = static_cast<DnsSdOperation*>(context);
        if (auto* browser = qobject_cast<NetServiceBrowser*>(operation->owner())) {
            browser->browsed(
                (flags & kDNSServiceFlagsAdd) != 0, (flags & kDNSServiceFlagsMoreComing) != 0,
                error, QString::fromUtf8(name ? name : ""), QString::fromUtf8(type ? type : ""),
                QString::fromUtf8(domain ? domain : ""), interfaceIndex);
        }
    }

private:
    // A null result makes each NetService callback above do nothing.
    static NetService* target(void* context) {
        return qobject_cast<NetService*>(static_cast<DnsSdOperation*>(context)->owner());
    }
};

// m_baseName keeps the given name, so every rename is built from it and never from an already
// renamed m_name.
NetService::NetService(const QString& domain, const QString& type, const QString& name, int port,
                       QObject* parent)
    : QObject(parent),
      m_domain(domain),
      m_type(type),
      m_baseName(name),
      m_name(name),
      m_port(port) {}

// Cancels running requests, so the delegate may hear didStop during destruction.
NetService::~NetService() {
    stop();
}

// Attempt 1 gives "name (2)" and attempt 2 gives "name (3)", because the bare name counts as the
// first.
QString NetService::alternativeName(const QString& name, int attempt) {
    return QStringLiteral("%1 (%2)").arg(name).arg(attempt + 1);
}

// Resets the rename count and the name, so publishing again first retries the original name.
void NetService::publish() {
    stop();
    m_conflicts = 0;
    m_name = m_baseName;
    registerName();
}

void NetService::registerName() {
    DnsSdOperation::prepareLibrary();
    for (;;) {
        // A fresh operation for each attempt, since its address is the callback context given to
        // the library.
        auto operation = std::make_shared<DnsSdOperation>(this);
        DNSServiceRef ref = nullptr;
        // A name held on this machine is refused at once and renamed here; one that collides
        // later on the network is renamed by the library, which reports the new name.
        const DNSServiceErrorType error =
            DNSServiceRegister(&ref, 0, 0, utf8(m_name).constData(), utf8(m_type).constData(),
                               utf8(m_domain).constData(), nullptr, htons(quint16(m_port)), 0,
                               nullptr, &NetServiceCallbacks::registered, operation.get());
        // With "Box" held locally, the loop tries "Box (2)", "Box (3)" and so on; after 99 renames
        // the conflict falls through to didNotPublish.
        if (error == kDNSServiceErr_NameConflict && m_conflicts < kMaxRenames) {
            m_name = alternativeName(m_baseName, ++m_conflicts);
            continue;
        }
        if (error != kDNSServiceErr_NoError) {
            if (auto* delegate = m_delegate.get()) {
                delegate->netServiceDidNotPublish(this, error);
            }
            return;
        }
        // Stored only on success, so a failed attempt leaves m_operation empty.
        m_operation = operation;
        operation->start(ref);
        return;
    }
}

void NetService::registered(int errorCode, const QString& name) {
    if (errorCode == kDNSServiceErr_NameConflict && m_conflicts < kMaxRenames) {
        // The clashing registration is cancelled before the next name is tried; registerName then
        // loops as usual on local conflicts.
        m_operation->cancel();
        m_operation.reset();
        m_name = alternativeName(m_baseName, ++m_conflicts);
        registerName();
        return;
    }
    if (errorCode != kDNSServiceErr_NoError) {
        m_operation->cancel();
        m_operation.reset();
        if (auto* delegate = m_delegate.get()) {
            delegate->netServiceDidNotPublish(this, errorCode);
        }
        return;
    }
    // An empty reported name keeps the name last asked for.
    if (!name.isEmpty()) {
        m_name = name;
    }
    if (auto* delegate = m_delegate.get()) {
        delegate->netServiceDidPublish(this);
    }
}

// stop cancels any earlier publish or resolve first, which may send didStop before this resolve
// begins.
void NetService::resolveWithTimeout(double seconds) {
    stop();
    DnsSdOperation::prepareLibrary();
    // This flag guards the single report shared by addressArrived and resolveTimedOut.
    m_resolveReported = false;
    m_addresses.clear();
    auto operation = std::make_shared<DnsSdOperation>(this);
    DNSServiceRef ref = nullptr;
    // m_interfaceIndex limits the lookup to the interface the browser saw the service on; 0 asks
    // on all.
    const DNSServiceErrorType error = DNSServiceResolve(
        &ref, 0, m_interfaceIndex, utf8(m_name).constData(), utf8(m_type).constData(),
        utf8(m_domain).constData(), &NetServiceCallbacks::resolved, operation.get());
    if (error != kDNSServiceErr_NoError) {
        if (auto* delegate = m_delegate.get()) {
            delegate->netServiceDidNotResolve(this, error);
        }
        return;
    }
    m_operation = operation;
    operation->start(ref);
    if (seconds > 0) {
        m_resolveTimer = new QTimer(this);
        m_resolveTimer->setSingleShot(true);
        connect(m_resolveTimer, &QTimer::timeout, this, &NetService::resolveTimedOut);
        // Seconds become whole milliseconds: 2.5 gives 2500, and fractions of a millisecond are
        // dropped.
        m_resolveTimer->start(int(seconds * 1000));
    }
}

void NetService::resolved(int errorCode, const QString& host, int port, quint32 interfaceIndex) {
    if (errorCode != kDNSServiceErr_NoError) {
        stop();
        if (auto* delegate = m_delegate.get()) {
            delegate->netServiceDidNotResolve(this, errorCode);
        }
        return;
    }
    m_hostName = host;
    m_port = port;
    // Only one address query runs; later resolve answers update host and port but do not start
    // another.
    if (m_addressQuery) {
        return;  // already asking for this host's addresses
    }
    auto query = std::make_shared<DnsSdOperation>(this);
    DNSServiceRef ref = nullptr;
    const DNSServiceErrorType error =
        DNSServiceQueryRecord(&ref, 0, interfaceIndex, utf8(host).constData(), kDNSServiceType_A,
                              kDNSServiceClass_IN, &NetServiceCallbacks::addressed, query.get());
    if (error != kDNSServiceErr_NoError) {
        // A query that cannot start is reported through addressArrived with a null address. With a
        // non-empty host, the delegate hears didResolveAddress with no addresses.
        addressArrived(error, QHostAddress());
        return;
    }
    m_addressQuery = query;
    query->start(ref);
}

void NetService::addressArrived(int errorCode, const QHostAddress& address) {
    // Duplicates are skipped, and addresses keep collecting after the report, so addresses() can
    // grow after didResolveAddress.
    if (!address.isNull() && !m_addresses.contains(address)) {
        m_addresses.append(address);
    }
    if (m_resolveReported) {
        return;
    }
    // Only the first arrival is reported; dropping the timer keeps resolveTimedOut from reporting
    // again.
    m_resolveReported = true;
    if (m_resolveTimer) {
        m_resolveTimer->deleteLater();
        m_resolveTimer = nullptr;
    }
    if (auto* delegate = m_delegate.get()) {
        // An empty host means no resolve answer succeeded, so the query's error is passed on
        // instead.
        if (m_hostName.isEmpty()) {
            delegate->netServiceDidNotResolve(this, errorCode);
        } else {
            delegate->netServiceDidResolveAddress(this);
        }
    }
}

// Acts only when nothing was reported in time; stop ends both requests before didNotResolve with
// kResolveTimedOut.
void NetService::resolveTimedOut() {
    if (m_resolveReported) {
        return;
    }
    stop();
    if (auto* delegate = m_delegate.get()) {
        delegate->netServiceDidNotResolve(this, kResolveTimedOut);
    }
}

void NetService::stop() {
    if (m_resolveTimer) {
        // deleteLater, since stop can run inside this timer's own timeout signal.
        m_resolveTimer->deleteLater();
        m_resolveTimer = nullptr;
    }
    // Captured before cancelling, so didStop goes out only when a request was running.
    const bool wasRunning = m_operation || m_addressQuery;
    if (m_operation) {
        m_operation->cancel();
        m_operation.reset();
    }
    if (m_addressQuery) {
        m_addressQuery->cancel();
        m_addressQuery.reset();
    }
    if (wasRunning) {
        if (auto* delegate = m_delegate.get()) {
            delegate->netServiceDidStop(this);
        }
    }
}

bool NetService::isEqual(const NetService& other) const {
    return m_name.compare(other.m_name, Qt::CaseInsensitive) == 0 &&
           m_type.compare(other.m_type, Qt::CaseInsensitive) == 0 &&
           m_domain.compare(other.m_domain, Qt::CaseInsensitive) == 0;
}

// Defined here to reach NetServiceCallbacks::browsed. stop also clears the seen counts;
// isSearching stays true while m_operation holds the browse.
bool NetServiceBrowser::searchForServicesOfTypeInDomain(const QString& type,
                                                        const QString& domain) {
    stop();
    DnsSdOperation::prepareLibrary();
    auto operation = std::make_shared<DnsSdOperation>(this);
    DNSServiceRef ref = nullptr;
    const DNSServiceErrorType error =
        DNSServiceBrowse(&ref, 0, 0, utf8(type).constData(), utf8(domain).constData(),
                         &NetServiceCallbacks::browsed, operation.get());
    if (error != kDNSServiceErr_NoError) {
        log(QStringLiteral("Error: cannot browse for %1 in %2 (%3)").arg(type, domain).arg(error));
        if (auto* delegate = m_delegate.get()) {
            delegate->netServiceBrowserDidNotSearch(this, error);
        }
        return false;
    }
    m_operation = operation;
    operation->start(ref);
    return true;
}

int NetService::localizedCaseInsensitiveCompareByName(const NetService& other) const {
    // Both names are case-folded before the locale-aware comparison, so "alpha" and "Alpha"
    // compare equal.
    return QString::localeAwareCompare(m_name.toCaseFolded(), other.m_name.toCaseFolded());
}

// Fills the resolved fields directly; no request runs and the delegate hears nothing.
void NetService::setResolved(const QString& hostName, int port,
                             const QList<QHostAddress>& addresses) {
    m_hostName = hostName;
    m_port = port;
    m_addresses = addresses;
}

}  // namespace platform

/*
 * Holds the browser's state and turns browse events, delivered through NetServiceCallbacks, into
 * delegate calls; searching starts in NetService.cpp. m_seen counts, per service, how many
 * interface reports are current, so the delegate hears one find and one removal per service.
 */
#include "platform/services/NetServiceBrowser.h"

#include <dns_sd.h>

#include "platform/core/Log.h"
#include "platform/services/DnsSdOperation.h"

namespace platform {

// searchForServicesOfTypeInDomain lives in NetService.cpp, beside the library's callbacks.

NetServiceBrowser::NetServiceBrowser(QObject* parent) : QObject(parent) {}

NetServiceBrowser::~NetServiceBrowser() {
    stop();
}

// Clearing m_seen means a new search reports every service afresh.
void NetServiceBrowser::stop() {
    if (m_operation) {
        m_operation->cancel();
        m_operation.reset();
    }
    m_seen.clear();
}

void NetServiceBrowser::browsed(bool added, bool moreComing, int errorCode, const QString& name,
                                const QString& type, const QString& domain,
                                quint32 interfaceIndex) {
    if (errorCode != kDNSServiceErr_NoError) {
        stop();
        if (auto* delegate = m_delegate.get()) {
            delegate->netServiceBrowserDidNotSearch(this, errorCode);
        }
        return;
    }
    // A service is reported once per interface it is seen on; the delegate hears of it once.
    const QString key = name.toCaseFolded() + QLatin1Char('\n') + type.toCaseFolded() +
                        QLatin1Char('\n') + domain.toCaseFolded();
    // Seen on two interfaces, a service counts 1 then 2, and only the first is reported. Removals
    // bring it to 1 (silent), then 0, which reports the removal and drops the key.
    int& count = m_seen[key];
    if (added) {
        if (++count > 1) {
            return;
        }
    } else {
        if (count == 0 || --count > 0) {
            if (count == 0) {
                m_seen.remove(key);
            }
            return;
        }
        m_seen.remove(key);
    }
    auto service = std::make_shared<NetService>(domain, type, name);
    service->setInterfaceIndex(added ? interfaceIndex : 0);
    if (auto* delegate = m_delegate.get()) {
        if (added) {
            delegate->netServiceBrowserDidFindServiceMoreComing(this, service, moreComing);
        } else {
            delegate->netServiceBrowserDidRemoveServiceMoreComing(this, service, moreComing);
        }
    }
}

}  // namespace platform

/*
 * Feeds a D2DPeerModel from a NetServiceBrowser, with no view. Found and removed services pass
 * straight to the model with their moreComing flag. When resolving is on, each found service is
 * resolved in parallel and added as a model entry once resolved. m_resolving holds the services
 * whose resolve is running, and takeResolving takes them out of it. stop ends the browse and all
 * running resolves, and a new search calls it before clearing the model's found services.
 */
#include "d2d/discovery/D2DPeerBrowsing.h"

using platform::NetService;

D2DPeerBrowsing::D2DPeerBrowsing(D2DPeerModel* model, QObject* parent)
    : QObject(parent), m_model(model) {}

D2DPeerBrowsing::~D2DPeerBrowsing() {
    // Stopping here clears the delegate of every running resolve, so none still points at this
    // object.
    stop();
}

bool D2DPeerBrowsing::searchForServicesOfTypeInDomain(const QString& type, const QString& domain) {
    stop();
    // m_model is a QPointer, so if the model is gone, browsing still runs but nothing is recorded.
    if (m_model) {
        m_model->clearFoundServices();
    }
    if (!m_browser) {
        m_browser = new platform::NetServiceBrowser(this);
        m_browser->setDelegate(this);
    }
    return m_browser->searchForServicesOfTypeInDomain(type, domain);
}

void D2DPeerBrowsing::stop() {
    if (m_browser) {
        m_browser->stop();
    }
    for (const auto& service : std::as_const(m_resolving)) {
        service->setDelegate(nullptr);
        service->stop();
    }
    m_resolving.clear();
}

std::shared_ptr<NetService> D2DPeerBrowsing::takeResolving(const NetService& service,
                                                           bool byIdentity) {
    for (const auto& candidate : std::as_const(m_resolving)) {
        // Resolve callbacks pass the very object being resolved, so they match by pointer;
        // removals pass the browser's service, which is matched by isEqual.
        if (byIdentity ? candidate.get() == &service : candidate->isEqual(service)) {
            auto taken = candidate;
            m_resolving.removeOne(taken);
            return taken;
        }
    }
    return nullptr;
}

void D2DPeerBrowsing::netServiceBrowserDidFindServiceMoreComing(
    platform::NetServiceBrowser*, const std::shared_ptr<NetService>& service, bool moreComing) {
    if (m_model) {
        m_model->addFoundService(service, moreComing);
    }
    if (!m_resolvesFound) {
        return;
    }
    m_resolving.append(service);
    service->setDelegate(this);
    service->resolveWithTimeout(0);
}

void D2DPeerBrowsing::netServiceDidResolveAddress(NetService* resolved) {
    const auto service = takeResolving(*resolved, true);
    if (!service) {
        return;
    }
    service->setDelegate(nullptr);
    service->stop();  // host, port and address stay known
    // A service that an entry already holds adds no second entry.
    if (m_model && !m_model->entryOfService(*service)) {
        m_model->addEntry(service);
    }
}

void D2DPeerBrowsing::netServiceDidNotResolve(NetService* failed, int) {
    // It stays among the found services without an entry and is never listed.
    takeResolving(*failed, true);
}

void D2DPeerBrowsing::netServiceBrowserDidRemoveServiceMoreComing(
    platform::NetServiceBrowser*, const std::shared_ptr<NetService>& service, bool moreComing) {
    // A pending resolve of the removed service is stopped before the model hears of the removal.
    if (const auto resolving = takeResolving(*service, false)) {
        resolving->setDelegate(nullptr);
        resolving->stop();
    }
    if (m_model) {
        m_model->removeFoundService(*service, moreComing);
    }
}

/*
 * Keeps three lists of peers for discovery and the screens: the found network services, one
 * D2DNetService entry per peer in m_userinfos, and the entries shown to the user in
 * m_displayServices. Discovery calls addFoundService and removeFoundService with a moreComing
 * flag, so the found list is re-sorted by name only once a batch ends. Entries are made with
 * addEntry and shown with listEntry; removing a service also drops the first entry holding an
 * equal service from both entry lists. Each public mutator emits changed last, after entryAdded or
 * entryRemoved, so listeners always see the lists already updated.
 */
#include "d2d/discovery/D2DPeerModel.h"

#include <algorithm>

using platform::NetService;

D2DPeerModel::D2DPeerModel(QObject* parent) : QObject(parent) {}

void D2DPeerModel::addFoundService(const std::shared_ptr<NetService>& service, bool moreComing) {
    // Appended without a duplicate check, so the same service reported twice is held twice until
    // the next sort.
    m_services.append(service);
    sortWhenBatchEnds(moreComing);
    emit changed();
}

void D2DPeerModel::removeFoundService(const NetService& service, bool moreComing) {
    // The argument is a reference, not one of the held pointers, so matching goes by isEqual; the
    // break right after removeOne stops at the first equal service and keeps the loop off the
    // changed list.
    for (const auto& known : std::as_const(m_services)) {
        if (known->isEqual(service)) {
            m_services.removeOne(known);
            break;
        }
    }
    // The entry is found through m_userinfos only, and entryRemoved fires only when one exists.
    if (const auto entry = entryOfService(service)) {
        m_userinfos.removeOne(entry);
        m_displayServices.removeOne(entry);
        emit entryRemoved(entry);
    }
    sortWhenBatchEnds(moreComing);
    emit changed();
}

void D2DPeerModel::sortWhenBatchEnds(bool moreComing) {
    if (!moreComing) {
        // stable_sort keeps services whose names compare equal in arrival order; for example
        // "beta", "Alpha" become "Alpha", "beta" under the case-insensitive comparison.
        std::stable_sort(m_services.begin(), m_services.end(), [](const auto& a, const auto& b) {
            return a->localizedCaseInsensitiveCompareByName(*b) < 0;
        });
    }
}

void D2DPeerModel::clearFoundServices() {
    // Entries in m_userinfos and m_displayServices hold their own pointers, so they outlive the
    // cleared list.
    m_services.clear();
    emit changed();
}

std::shared_ptr<D2DNetService> D2DPeerModel::addEntry(const std::shared_ptr<NetService>& service) {
    auto entry = std::make_shared<D2DNetService>();
    entry->setNetService(service);
    // Goes into m_userinfos only; it stays off m_displayServices until listEntry.
    m_userinfos.append(entry);
    emit entryAdded(entry);
    emit changed();
    return entry;
}

void D2DPeerModel::listEntry(const std::shared_ptr<D2DNetService>& entry) {
    // contains compares pointers, so listing the same entry again leaves the list as it was and
    // only re-emits changed.
    if (!m_displayServices.contains(entry)) {
        m_displayServices.append(entry);
    }
    emit changed();
}

void D2DPeerModel::unlistDevice(const QString& deviceID) {
    // Entries without a user record are kept; matching entries leave only the shown list, stay in
    // m_userinfos and emit no entryRemoved.
    m_displayServices.removeIf([&deviceID](const std::shared_ptr<D2DNetService>& shown) {
        return shown->userInfo() && shown->userInfo()->DeviceID() == deviceID;
    });
    emit changed();
}

void D2DPeerModel::removeEntry(const std::shared_ptr<D2DNetService>& entry) {
    // An entry without a service skips this step; otherwise every equal found service goes, not
    // just the first as in removeFoundService.
    if (const auto& service = entry->netService()) {
        m_services.removeIf(
            [&](const std::shared_ptr<NetService>& s) { return s->isEqual(*service); });
    }
    // The + makes both removeAll calls run before the test (no short-circuit); for example counts
    // 1 and 0 give 1 > 0, so entryRemoved fires.
    const bool held = m_userinfos.removeAll(entry) + m_displayServices.removeAll(entry) > 0;
    if (held) {
        emit entryRemoved(entry);
    }
    emit changed();
}

std::shared_ptr<D2DNetService> D2DPeerModel::entryOfService(const NetService& service) const {
    for (const auto& entry : m_userinfos) {
        if (entry->netService() && entry->netService()->isEqual(service)) {
            return entry;
        }
    }
    return nullptr;
}

std::shared_ptr<D2DNetService> D2DPeerModel::searchD2DServiceByDeviceID(
    const QString& deviceID) const {
    for (const auto& entry : m_userinfos) {
        if (entry->userInfo() && entry->userInfo()->DeviceID() == deviceID) {
            return entry;
        }
    }
    return nullptr;
}

std::shared_ptr<D2DNetService> D2DPeerModel::searchD2DServiceByHost(
    const QString& hostAndPort) const {
    for (const auto& entry : m_userinfos) {
        if (entry->netService() && D2DPeerModel::hostAndPort(*entry->netService()) == hostAndPort) {
            return entry;
        }
    }
    return nullptr;
}

QString D2DPeerModel::hostAndPort(const NetService& service) {
    // For example host "pc.local" and port 8013 give "pc.local:8013"; searchD2DServiceByHost
    // matches exactly this form.
    return QStringLiteral("%1:%2").arg(service.hostName()).arg(service.port());
}

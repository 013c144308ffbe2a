// A peer entry of the device link: a resolved network service (host name and port) and, once
// the peer's profile arrived, its user record. Entries are made by the peer browser and by the
// history list (a stored peer that is not online has no service). Main thread only.
#pragma once

#include <QList>

#include <memory>
#include <optional>

#include "d2d/store/D2DUserInfoDO.h"
#include "platform/services/NetService.h"

class D2DNetService {
public:
    const std::shared_ptr<platform::NetService>& netService() const { return m_netService; }
    void setNetService(std::shared_ptr<platform::NetService> service) {
        m_netService = std::move(service);
    }
    // None until the peer's profile arrived.
    const std::shared_ptr<D2DUserInfoDO>& userInfo() const { return m_userInfo; }
    void setUserInfo(std::shared_ptr<D2DUserInfoDO> user) { m_userInfo = std::move(user); }

private:
    std::shared_ptr<platform::NetService> m_netService;
    std::shared_ptr<D2DUserInfoDO> m_userInfo;
};

// Peer entries, as the peer list and the device-link manager hold them.
using D2DNetServiceList = QList<std::shared_ptr<D2DNetService>>;

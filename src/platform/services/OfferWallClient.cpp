#include "platform/services/OfferWallClient.h"

namespace platform {

OfferWallClient& OfferWallClient::sharedClient() {
    static OfferWallClient instance;
    return instance;
}

void OfferWallClient::connectWithAppIdWithSecretKey(const QString& appId,
                                                    const QString& secretKey) {
    // Nothing is fetched, so neither is sent anywhere. Every start asks: a healthy start says
    // nothing about it.
    Q_UNUSED(appId);
    Q_UNUSED(secretKey);
    ++m_connectionRequests;
}

}  // namespace platform

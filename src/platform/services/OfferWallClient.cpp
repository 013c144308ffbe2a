#include "platform/services/OfferWallClient.h"

#include "platform/core/Log.h"

namespace platform {

OfferWallClient& OfferWallClient::sharedClient() {
    static OfferWallClient instance;
    return instance;
}

void OfferWallClient::connectWithAppIdWithSecretKey(const QString& appId,
                                                    const QString& secretKey) {
    Q_UNUSED(secretKey);  // nothing is fetched, so the key is never sent anywhere
    ++m_connectionRequests;
    log(QStringLiteral("Offer wall: connection asked for %1 (no offers on this machine)")
            .arg(appId));
}

}  // namespace platform

// The offer-wall client: stands in for the advertiser's offer-wall kit. Connecting only counts
// that it was asked; nothing is fetched, shown or logged.
// Main thread only.
#pragma once

#include <QString>

namespace platform {

class OfferWallClient {
public:
    static OfferWallClient& sharedClient();

    void connectWithAppIdWithSecretKey(const QString& appId, const QString& secretKey);
    // How often a connection was asked for.
    int connectionRequests() const { return m_connectionRequests; }

    OfferWallClient(const OfferWallClient&) = delete;
    OfferWallClient& operator=(const OfferWallClient&) = delete;

private:
    OfferWallClient() = default;

    int m_connectionRequests = 0;
};

}  // namespace platform

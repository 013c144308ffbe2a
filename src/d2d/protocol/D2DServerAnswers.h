// The embedded server's answers to peers that need no decision of the user: this device's
// profile, and a stored picture of a message, only to the trusted peer it was exchanged with and
// only from that peer's addresses. Main thread only.
#pragma once

#include <QVariantMap>

#include "d2d/protocol/D2DPeerDirectory.h"
#include "d2d/server/D2DServerDelegate.h"

class D2DServerAnswers {
public:
    explicit D2DServerAnswers(const D2DPeerDirectory& peers) : m_peers(peers) {}

    // "requestUserInfo": this device's record as JSON.
    static D2DServerDelegate::Response profile(const QVariantMap& myInfo);
    // "requestImage": the picture the base64 "p" names, of the message "MessageID", to the
    // device "DeviceID"; not found for anything else.
    D2DServerDelegate::Response picture(const QVariantMap& parameters,
                                        const D2DConnectionInfo& connection) const;

private:
    const D2DPeerDirectory& m_peers;
};

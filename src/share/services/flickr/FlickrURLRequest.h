// FlickrURLRequest: the plain request of a Flickr call. Flickr calls carry their own MD5
// signature (FlickrURLGenerate), so preparing adds no OAuth fields; it runs on PstOAuthFetcher
// (10-second inactivity time-out, answer cap) like every sharer request.
#pragma once

#include "share/transport/PstOAuthRequest.h"

class FlickrURLRequest : public PstOAuthRequest {
public:
    explicit FlickrURLRequest(const QUrl& url, const QString& method = QStringLiteral("GET"))
        : PstOAuthRequest(url, {}) {
        setSigning(Signing::None);
        setHTTPMethod(method);
    }
};

// KXMutableURLRequest: Kaixin's post request. It signs like any OAuth request (the text fields
// ride along as extra OAuth parameters, so they are signed; the picture is not) and carries the
// OAuth fields twice: in its Authorization header and, with the text fields and the picture, in
// one multipart body under Kaixin's own boundary. The body ends with its closing delimiter.
#pragma once

#include <QImage>

#include "share/transport/PstOAuthRequest.h"

class KXMutableURLRequest {
public:
    static constexpr const char* kBoundary = "9a0ojZhp0zGZrGlvDdwvBrPmRdSLinKMWckd2j3l";

    KXMutableURLRequest(const QUrl& url, PstOAuthConsumer consumer, PstOAuthToken token);

    // Signs the request with `fields` as extra OAuth parameters, then answers the body: the text
    // fields, the seven OAuth fields, and `picture` (when not null) as PNG under `pictureName`.
    // Sets the Content-Type and Content-Length headers.
    QByteArray createPostBody(const PstParameterList& fields, const QString& pictureName = {},
                              const QImage& picture = {});
    // The multipart body of these text fields (in order) and an optional PNG part.
    [[nodiscard]] static QByteArray generatePostBody(const PstParameterList& fields,
                                                     const QString& pictureName,
                                                     const QByteArray& png);

    PstOAuthRequest& request() { return m_request; }

private:
    PstOAuthRequest m_request;
    PstOAuthConsumer m_consumer;
    PstOAuthToken m_token;
};

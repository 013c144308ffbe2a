// SocialRequest: one request of the Facebook or Renren client. Its parameters are texts or
// pictures: a GET carries them in the query; a POST sends them form-encoded, or, when one is a
// picture, as a multipart body in which each picture is a JPEG file part named after its key. It
// runs on the main event loop (PstOAuthFetcher: 10-second inactivity time-out, answers cut off at
// SocialAnswer::kMaxBytes) and answers its delegate once (RequestDelegate). Neither the address,
// the parameters nor the answer is ever logged: they carry the user's access token.
// Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <QVariant>

#include "platform/core/DelegatePointer.h"
#include "share/services/RequestDelegate.h"
#include "share/transport/PstOAuthFetcher.h"

// Name and value (a QString or a QImage), in the order they are sent.
using SocialParams = QList<QPair<QString, QVariant>>;

class SocialRequest : public QObject {
    Q_OBJECT
public:
    // A picture parameter is sent as a JPEG no larger than this when it can be.
    static constexpr qint64 kPictureLimitBytes = 4 * 1024 * 1024;

    SocialRequest(const QUrl& url, const QByteArray& httpMethod, SocialParams params,
                  RequestDelegate* delegate, QObject* parent = nullptr);

    QUrl url() const { return m_url; }
    QByteArray httpMethod() const { return m_httpMethod; }
    const SocialParams& params() const { return m_params; }
    RequestDelegate* delegate() const { return m_delegate.get(); }

    // Sends the request; its answer comes later from the event loop.
    void start();
    // Stops the request; its delegate hears nothing more.
    void cancel();
    bool isLoading() const { return m_fetcher.isRunning(); }

private:
    void answer(int status, const QByteArray& body);

    QUrl m_url;
    QByteArray m_httpMethod;
    SocialParams m_params;
    platform::DelegatePointer<RequestDelegate> m_delegate;
    PstOAuthFetcher m_fetcher;
};

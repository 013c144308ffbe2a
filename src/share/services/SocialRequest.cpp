/*
 * Builds and sends one service request from its ordered parameters and passes the outcome to its
 * delegate. start encodes the text parameters as a form and picks where they go by method and by
 * whether any picture is present. It then tells the delegate it is loading and hands the request
 * to the fetcher. A fetched answer goes through answer, which reports the status, then the raw
 * bytes, then what SocialAnswer reads. cancel stops the fetcher and drops the delegate, so every
 * later delegate check finds none.
 */
#include "share/services/SocialRequest.h"

#include <QImage>
#include <QNetworkRequest>
#include <QUrlQuery>

#include "share/services/SocialAnswer.h"
#include "share/transport/PstJpegReducer.h"
#include "share/transport/PstMultipartBody.h"
#include "share/transport/PstOAuthRequest.h"

SocialRequest::SocialRequest(const QUrl& url, const QByteArray& httpMethod, SocialParams params,
                             RequestDelegate* delegate, QObject* parent)
    : QObject(parent), m_url(url), m_httpMethod(httpMethod), m_params(std::move(params)) {
    m_delegate.reset(delegate);
}

void SocialRequest::start() {
    bool hasPicture = false;
    QByteArray form;
    // Pictures never enter the form; on a GET they are left out of the query altogether.
    for (const auto& [name, value] : m_params) {
        if (value.typeId() == QMetaType::QImage) {
            hasPicture = true;
            continue;
        }
        // Parameters are joined in their list order, so [("a","1"), ("b","2")] gives "a=1&b=2".
        form += (form.isEmpty() ? "" : "&") + PstOAuthRequest::percentEncode(name).toLatin1() +
                '=' + PstOAuthRequest::percentEncode(value.toString()).toLatin1();
    }
    QUrl target = m_url;
    QByteArray body;
    QNetworkRequest request;
    if (m_httpMethod == "GET") {
        if (!form.isEmpty()) {
            // The form is already percent-encoded, hence StrictMode. An empty form keeps any query
            // m_url already has.
            target.setQuery(QString::fromLatin1(form), QUrl::StrictMode);
        }
    } else if (hasPicture) {
        PstMultipartBody multipart;
        // The parameters are walked again in their order, so text fields and files keep their
        // relative order in the body.
        for (const auto& [name, value] : m_params) {
            if (value.typeId() == QMetaType::QImage) {
                // The part's file name comes from the key: "picture" becomes "picture.jpg".
                multipart.addFile(
                    name, name + QStringLiteral(".jpg"), QStringLiteral("image/jpeg"),
                    PstJpegReducer::jpegDataForImage(value.value<QImage>(), kPictureLimitBytes));
            } else {
                multipart.addField(name, value.toString());
            }
        }
        body = multipart.data();
        request.setHeader(QNetworkRequest::ContentTypeHeader, PstMultipartBody::contentType());
    } else {
        // Any method other than GET without a picture, such as POST, sends the form as the body.
        body = form;
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
    }
    request.setUrl(target);
    if (RequestDelegate* delegate = m_delegate.get()) {
        delegate->requestLoading(this);
    }
    m_fetcher.fetchData(
        request, m_httpMethod, body,
        [this](const PstOAuthTicket& ticket, const QByteArray& data) {
            answer(ticket.status, data);
        },
        [this](const PstOAuthTicket&, const QString& error) {
            if (RequestDelegate* delegate = m_delegate.get()) {
                delegate->requestDidFailWithError(this, error);
            }
        });
}

void SocialRequest::cancel() {
    m_fetcher.cancel();
    m_delegate.reset(nullptr);
}

void SocialRequest::answer(int status, const QByteArray& body) {
    // Each call may end this request's use (the delegate forgets it), so look again each time.
    if (RequestDelegate* delegate = m_delegate.get()) {
        delegate->requestDidReceiveResponse(this, status);
    }
    if (RequestDelegate* delegate = m_delegate.get()) {
        delegate->requestDidLoadRawResponse(this, body);
    }
    // Exactly one of requestDidLoad and requestDidFailWithError follows, chosen by whether
    // SocialAnswer produced an error text.
    const SocialAnswer read = SocialAnswer::read(status, body);
    if (RequestDelegate* delegate = m_delegate.get()) {
        if (read.isRead()) {
            delegate->requestDidLoad(this, read.result);
        } else {
            delegate->requestDidFailWithError(this, read.error);
        }
    }
}

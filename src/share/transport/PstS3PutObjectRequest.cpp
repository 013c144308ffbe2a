/*
 * Hands a put's outcome to its delegate at most once: complete() and fail() both take the delegate
 * and clear it before calling, so a second report goes nowhere.
 */
#include "share/transport/PstS3PutObjectRequest.h"

PstS3PutObjectRequest::PstS3PutObjectRequest(const QString& key, const QString& bucket,
                                             QObject* parent)
    : QObject(parent), m_key(key), m_bucket(bucket) {}

void PstS3PutObjectRequest::complete(const QUrl& objectUrl) {
    if (PstS3RequestDelegate* delegate = std::exchange(m_delegate, nullptr)) {
        delegate->requestDidCompleteWithResponse(this, objectUrl);
    }
}

void PstS3PutObjectRequest::fail(const QString& error) {
    if (PstS3RequestDelegate* delegate = std::exchange(m_delegate, nullptr)) {
        delegate->requestDidFailWithError(this, error);
    }
}

// RequestDelegate: what a Facebook or Renren client request tells the object that started it.
// In order: requestLoading when it starts, requestDidReceiveResponse and
// requestDidLoadRawResponse when the answer is in, then exactly one of requestDidLoad (the parsed
// answer, a map or a list) and requestDidFailWithError (an error text). A cancelled request
// tells nothing more. Every operation is optional.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class SocialRequest;

class RequestDelegate {
public:
    virtual ~RequestDelegate() = default;
    virtual void requestLoading(SocialRequest* request) {}
    virtual void requestDidReceiveResponse(SocialRequest* request, int status) {}
    virtual void requestDidLoadRawResponse(SocialRequest* request, const QByteArray& data) {}
    virtual void requestDidLoad(SocialRequest* request, const QVariant& result) {}
    virtual void requestDidFailWithError(SocialRequest* request, const QString& error) {}
};

// The Facebook client's requests answer the same way.
using FBRequestDelegate = RequestDelegate;

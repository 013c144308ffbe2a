// What an RpkDownloader tells its owner. Every call is optional: the defaults do nothing. The first
// argument of the failure is always empty (no response object is handed on).
#pragma once

#include <QByteArray>
#include <QString>

class RpkDownLoaderDelegate {
public:
    virtual ~RpkDownLoaderDelegate() = default;
    virtual void requestDidFailLoadReason(const QByteArray& response, const QString& reason) {}
    virtual void requestDidFinishLoad(const QByteArray& body) {}
    // One chunk as it arrived; progress is 0 to 1 (body so far / Content-Length).
    virtual void requestDidReceiveDataProgress(const QByteArray& chunk, float progress) {}
};

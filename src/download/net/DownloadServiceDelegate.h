// What an RpkDownloadService tells its owner, with the service first so the owner learns which
// item (the service's userInfo) a callback is about. Every call is optional: the defaults do
// nothing.
#pragma once

#include <QByteArray>
#include <QString>

class RpkDownloadService;

class DownloadServiceDelegate {
public:
    virtual ~DownloadServiceDelegate() = default;
    virtual void downloadServiceRequestDidFailLoadReason(RpkDownloadService* service,
                                                         const QByteArray& response,
                                                         const QString& reason) {}
    virtual void downloadServiceRequestDidFinishLoad(RpkDownloadService* service,
                                                     const QByteArray& body) {}
    virtual void downloadServiceRequestDidReceiveDataProgress(RpkDownloadService* service,
                                                              const QByteArray& chunk,
                                                              float progress) {}
};

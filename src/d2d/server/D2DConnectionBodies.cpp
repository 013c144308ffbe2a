#include "d2d/server/D2DConnection.h"

#include <QFile>

#include <system_error>

#include "d2d/D2DNames.h"
#include "d2d/server/D2DRouting.h"
#include "d2d/server/D2DServer.h"
#include "d2d/server/D2DServerSettings.h"
#include "d2d/server/D2DUploadBudget.h"
#include "d2d/server/D2DUploadSink.h"
#include "d2d/store/D2DUserInfoDO.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"

using platform::HttpResponse;

namespace {

// What the browser shows when an upload filed nothing, with the way back to the album.
HttpResponse uploadFailedPage(int album) {
    const QString back = QStringLiteral("/album/ye_mian/photo.html?aid=%1").arg(album);
    HttpResponse page = HttpResponse::withData(
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                       "</head><body><p id=\"upload-failed\">%1</p><p><a href=\"%2\">%3</a></p>"
                       "</body></html>")
            .arg(platform::localizedString(QStringLiteral("Please upload pic file!"))
                     .toHtmlEscaped(),
                 back, platform::localizedString(QStringLiteral("Back to Album")).toHtmlEscaped())
            .toUtf8());
    page.status = 415;
    return page;
}

}  // namespace

bool D2DConnection::beginPeerUpload(QString& folder) {
    const QString deviceID = QString::fromUtf8(m_head.header("DeviceID"));
    if (!D2DUserInfoDO::isAcceptablePeerDeviceID(deviceID)) {
        refuse(403);
        return false;
    }
    const auto picID = D2DRouting::pictureIdentifier(m_head.header("PicID"));
    if (!picID) {
        refuse(400);
        return false;
    }
    m_upload = std::make_unique<D2DUploadSink>();
    m_peerUpload = true;
    // Anyone may send pictures: together they hold at most a share of the connections.
    if (const auto& uploads = m_settings->peerUploads) {
        const int share = qMax(1, m_settings->limits.clients.maxConnections / 2);
        if (uploads->fetch_add(1) >= share) {
            uploads->fetch_sub(1);
            refuse(503);
            return false;
        }
        m_upload->holdPeerSlot(uploads);
    }
    // Room in the budget of what waits, where the body is counted as it arrives (a body announced
    // but never sent holds nothing), and room for the whole body on the disk, which accepted
    // pictures fill, beside the rest of the uploads under way.
    auto refusal = D2DUploadBudget::Refusal::Budget;
    auto room = m_settings->uploadBudget->reserve(m_head.contentLength.value_or(0), m_peerAddress,
                                                  &refusal);
    if (!room) {
        platform::log(refusal == D2DUploadBudget::Refusal::Disk
                          ? QStringLiteral("Error: too little free disk space for a picture")
                          : QStringLiteral("Error: no room for pictures from %1").arg(deviceID));
        refuse(507);
        return false;
    }
    m_upload->holdPeerRoom(std::move(*room));
    folder += QStringLiteral("/tmp/") + deviceID;
    m_uploadTarget = folder + QStringLiteral("/P%1.jpg").arg(*picID, 8, 10, QLatin1Char('0'));
    return true;
}

void D2DConnection::onBody(const QByteArray& chunk) {
    if (!m_upload) {
        return;
    }
    // Not a picture (known from its first bytes), or no room left: the rest is never read.
    if (const int status = m_upload->write(chunk); status != 0) {
        if (status == 507) {
            platform::log(QStringLiteral("Error: no more room for pictures from %1")
                              .arg(m_peerAddress.toString()));
        }
        refuse(status);
    }
}

void D2DConnection::onComplete() {
    if (m_head.method == "POST") {
        finishUpload();
        return;
    }
    route();
}

void D2DConnection::finishUpload() {
    const QByteArray name = m_upload ? m_upload->finish() : QByteArray();
    const QByteArray path = m_head.path();
    if (name.isEmpty()) {
        discardUpload();
        if (D2DRouting::isAlbumUploadPath(path)) {
            const int album = *D2DRouting::lastPathComponentInteger(path);
            ask([album](D2DServer&) -> std::optional<HttpResponse> {
                return uploadFailedPage(album);
            });
            return;
        }
        route();
        return;
    }
    const platform::HttpRequestHead head = m_head;
    const D2DConnectionInfo about = info();
    if (m_peerUpload) {
        if (const int status = m_upload->refusalOfPeerPicture(); status != 0) {
            refuse(status);
            return;
        }
        const std::error_code error = m_upload->keepAs(m_uploadTarget);
        discardUpload();
        if (error) {
            platform::log(QStringLiteral("Error: %1").arg(QString::fromStdString(error.message())));
            refuse(500);
            return;
        }
        ask([head, about](D2DServer& server) -> std::optional<HttpResponse> {
            if (auto* delegate = server.d2dDelegate()) {
                delegate->didRecievedImageFromFromConnection(head, about);
            }
            return HttpResponse::withData("{\"status\":\"1\"}", "application/json");
        });
        return;
    }
    // A web-album upload: the delegate files it on the main thread, then the file goes.
    const QString uploaded = m_upload->release();
    discardUpload();
    const int album = *D2DRouting::lastPathComponentInteger(path);
    ask([uploaded, album](D2DServer& server) -> std::optional<HttpResponse> {
        platform::NotificationCenter::defaultCenter().postNotificationName(
            d2dnames::kNewFileUploaded);
        auto* delegate = server.d2dDelegate();
        const UploadFiling filing =
            delegate ? delegate->fileUploadedAtPath(album, uploaded) : UploadFiling::Refused;
        QFile::remove(uploaded);
        switch (filing) {
            case UploadFiling::Filed:
                return HttpResponse::redirect("/album/ye_mian/photo.html?aid=" +
                                              QByteArray::number(album));
            case UploadFiling::CutShort:
                // Not the picture's fault: the application is going away.
                return HttpResponse::withStatus(503);
            case UploadFiling::Refused:
                break;
        }
        return uploadFailedPage(album);
    });
}

void D2DConnection::discardUpload() {
    m_upload.reset();
}

// What the embedded server asks of and tells its owner (the device-link manager). Every call
// comes on the main thread. Every method is optional: a response operation that answers
// std::nullopt counts as "not answered" (routing goes on with its next step), one that answers
// HttpResponse::none() gives 404.
#pragma once

#include <QHostAddress>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "platform/http/HttpRequestReader.h"
#include "platform/http/HttpResponse.h"

namespace platform {
class NetService;
}

// Which client connection a call is about. Connections live on the server's worker threads, so
// the delegate receives this description instead of the connection object; `id` is unique for
// the server's life.
struct D2DConnectionInfo {
    quint64 id = 0;
    QHostAddress peerAddress;
    quint16 peerPort = 0;
};

// What became of a web-album upload handed to the delegate.
enum class UploadFiling {
    Filed,     // kept in the album
    Refused,   // no picture the album takes (the browser is shown the failure)
    CutShort,  // the application quit before it was filed: nothing kept, nothing wrong with it
};

class D2DServerDelegate {
public:
    using Response = std::optional<platform::HttpResponse>;

    virtual ~D2DServerDelegate() = default;

    // A web-album upload was written to `path` (removed after this call) for that album; what
    // became of it.
    virtual UploadFiling fileUploadedAtPath(int albumID, const QString& path) {
        return UploadFiling::Refused;
    }
    virtual Response responseForPhotoForConnection(const QVariantMap& parameters,
                                                   const D2DConnectionInfo& connection) {
        return std::nullopt;
    }
    virtual Response responseForPhotoRSS(int albumID) { return std::nullopt; }
    virtual Response responseForAlbumRSS() { return std::nullopt; }
    virtual Response responseForPhotoHtmlForConnection(int albumID,
                                                       const D2DConnectionInfo& connection) {
        return std::nullopt;
    }
    // The application's name: the realm of the web album's authentication.
    virtual std::optional<QString> appName() { return std::nullopt; }
    virtual Response responseForWebServerRoot() { return std::nullopt; }
    virtual void recieveImageDisconnectWithConnection(const D2DConnectionInfo& connection) {}
    // A peer's picture upload was written to D2D_Files/tmp/<DeviceID>/P<PicID>.jpg.
    virtual void didRecievedImageFromFromConnection(const platform::HttpRequestHead& request,
                                                    const D2DConnectionInfo& connection) {}
    // A peer's picture upload begins (its headers were read).
    virtual void willRecieveImageFromFromConnection(const platform::HttpRequestHead& request,
                                                    const D2DConnectionInfo& connection) {}
    // A device-link action (a GET whose "D2D" parameter is "1"), its parameters decoded.
    virtual Response responseForGetRequestForConnection(const QVariantMap& parameters,
                                                        const D2DConnectionInfo& connection) {
        return std::nullopt;
    }
    // The first request to send a newly resolved peer.
    virtual std::optional<QVariantMap> firstResolvedClient(const platform::NetService& service) {
        return std::nullopt;
    }
};

// Answers the server's worker threads may give at once, without the main thread: what the
// delegate worked out before and still holds for the store as it is now. Called on any worker
// thread, after the request passed authentication; std::nullopt leaves the request to the
// delegate on the main thread.
class D2DWorkerResponder {
public:
    using Response = std::optional<platform::HttpResponse>;

    virtual ~D2DWorkerResponder() = default;

    // What responseForPhotoForConnection answers for photo "p" in rendition "s".
    virtual Response photoResponse(int photoID, int rendition) = 0;
    // What responseForPhotoHtmlForConnection answers for that album.
    virtual Response photoHtmlResponse(int albumID) = 0;
};

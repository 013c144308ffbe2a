// The web album a desktop browser opens on the device-link server: the web root built from the
// package's pages, the feeds of the albums and of one album's photos, the photo files in their
// three renditions, the album page with its title, and the upload of a picture into an album.
//
// Only albums without a lock are shown, listed or written to, and only their filed photos (never
// a temporary photo). Titles are escaped wherever they are written into a page or a feed. An
// uploaded picture is looked at before it is decoded: only a PNG or a JPEG as
// platform::OutsidePicture tells and walks a photo from another host, of no more than
// kMaxUploadPixels pixels and kMaxUploadBytes bytes.
//
// A photo feed is kept in memory and in D2D_Files/cache; a kept feed is used only while the host
// it names and everything it shows (album title, order, photos with their titles and sizes) are
// unchanged. Album pages and which photo files may be served (noted as a photo feed is built, or at
// a photo's first request) are kept in a D2DWebAlbumCache until the album store changes; the
// server's workers answer from it without the main thread. Main thread only (the cache is safe on
// any thread).
//
// It knows its owner (the device-link manager, which keeps it and passes it the requests) only by
// what it reads of it, in an Owner: it includes nothing of the protocol.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "d2d/server/D2DServerDelegate.h"
#include "platform/http/HttpResponse.h"

class AlbumFolderDO;
class D2DWebAlbumCache;
class D2DWorkerResponder;

class D2DWebAlbum {
public:
    static constexpr qint64 kMaxUploadPixels = qint64(64) * 1000 * 1000;
    static constexpr qint64 kMaxUploadBytes = qint64(64) << 20;

    // What the web album reads of its owner, asked each time it is needed (the server is made
    // after the album, and the name comes from the owner's own answer to the server).
    struct Owner {
        // The server's "<address>:<port>", the host part of every address the album writes;
        // empty while there is no server.
        std::function<QString()> hostName;
        // The application's name, written into the album page and the album feed.
        std::function<QString()> appName;
    };

    explicit D2DWebAlbum(Owner owner);
    ~D2DWebAlbum();

    // What the server's workers may answer without the main thread (for the server's settings).
    std::shared_ptr<D2DWorkerResponder> workerResponder();

    // Rebuilds D2D_Files/WebRoot from the package's "webresource" folder with its texts localised,
    // owner-only; false (said in the log) when a page could not be copied or its texts put in.
    [[nodiscard]] bool copyResourceFiles();

    std::optional<platform::HttpResponse> responseForAlbumRSS();
    std::optional<platform::HttpResponse> responseForPhotoRSS(int albumID);
    std::optional<platform::HttpResponse> responseForPhoto(int photoID, int rendition);
    std::optional<platform::HttpResponse> responseForPhotoHtml(int albumID);
    // Files the uploaded picture into the album: Filed, Refused, or CutShort when the application
    // quit while it was decoded.
    UploadFiling fileUploaded(int albumID, const QString& path);

private:
    QString hostText() const;
    // The album with that category key when it may be shown (exists, no lock).
    std::shared_ptr<AlbumFolderDO> openAlbum(int albumID) const;
    // Also notes the files of the photos it lists in the cache, under `generation`.
    QByteArray buildPhotoFeed(const AlbumFolderDO& album, const QString& host, quint64 generation);
    // A stamp that changes with every change of the album store.
    QString storeStamp() const;

    // Drops what is kept in memory when the album store changed since it was kept.
    void forgetWhenStoreChanged();

    Owner m_owner;
    QString m_stamp;
    QHash<QString, QByteArray> m_feeds;         // by host and album
    std::shared_ptr<D2DWebAlbumCache> m_cache;  // album pages and photo files
};

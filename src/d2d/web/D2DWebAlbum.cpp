/*
 * Serves the web album a desktop browser opens: it copies and localises the packaged pages into
 * the web root, builds the feed of open albums and one feed per album of its photos, answers
 * photo-file and album-page requests, and files an uploaded picture into an album. Each request
 * handler first calls forgetWhenStoreChanged, which compares a stamp of the album database's
 * change counters with the one kept and drops the in-memory feeds and the shared cache when they
 * differ. Photo feeds are kept in m_feeds by host and album, and on disk beside a history plist
 * that holds a SHA-256 signature of what the feed shows. Photo paths and album pages go into
 * D2DWebAlbumCache under the generation read before the store was queried, so worker threads can
 * answer from it.
 */
#include "d2d/web/D2DWebAlbum.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <plist/plist.h>

#include "album/store/AlbumDBService.h"
#include "album/store/AlbumService.h"
#include "d2d/store/D2DBaseMgrService.h"
#include "d2d/store/D2DFileService.h"
#include "d2d/web/D2DWebAlbumCache.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/services/OutsidePicture.h"
#include "shell/image/COImage.h"
#include "shell/storage/PlistTree.h"
#include "shell/storage/SqliteWrapper.h"

using platform::HttpResponse;

namespace {

const QByteArray kFeedType = "application/rss+xml; charset=utf-8";
// Relative to the web root, and used both as the address path after the host and as the file that
// paintNoPhoto writes, so the served address and the painted file are the same picture.
const QString kNoPhoto = QStringLiteral("album/ye_mian/photo_files/nophoto.jpg");

// Looks up the translation of an English interface text; each caller escapes the result itself
// where it goes into HTML.
QString localized(const char* key) {
    return platform::localizedString(QString::fromUtf8(key));
}

// Replaces the placeholders of a page copied from the package; false, said once, when the page
// cannot be read or written.
bool replaceInFile(const QString& path, const QList<QPair<QString, QString>>& replacements) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::log(QStringLiteral("Error: cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    // The whole page is read as UTF-8, and each pair replaces every occurrence in list order, so a
    // later pair sees the text already changed by earlier pairs.
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    for (const auto& [from, to] : replacements) {
        text.replace(from, to);
    }
    // QSaveFile writes to a temporary file and replaces the page only on commit, so a failed write
    // leaves the copied page as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit()) {
        platform::log(QStringLiteral("Error: cannot write %1: %2").arg(path, out.errorString()));
        return false;
    }
    return true;
}

// The web root holds what the user named the albums: its files and folders are the owner's only.
void keepToOwner(const QString& root) {
    constexpr QFileDevice::Permissions kFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    constexpr QFileDevice::Permissions kFolder = kFile | QFileDevice::ExeOwner;
    // The root is set first, then every entry below it, hidden ones included; folders keep the
    // owner's execute bit so they can still be entered.
    QFile::setPermissions(root, kFolder);
    QDirIterator entries(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        // A failure is logged and the walk goes on; the function reports nothing to its caller.
        if (!QFile::setPermissions(path, entries.fileInfo().isDir() ? kFolder : kFile)) {
            platform::log(QStringLiteral("Error: cannot make %1 the owner's only").arg(path));
        }
    }
}

// The picture shown for an album without photos: an empty frame on grey.
void paintNoPhoto(const QString& path) {
    // A 320x240 light grey picture with a darker rounded frame, a filled circle and a filled
    // polygon inside it.
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(0xE4, 0xE4, 0xE4));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 6));
    painter.drawRoundedRect(QRectF(100, 60, 120, 100), 10, 10);
    painter.setBrush(QColor(0xA0, 0xA0, 0xA0));
    painter.drawEllipse(QPointF(135, 92), 12, 12);
    painter.drawPolygon(QPolygonF({QPointF(110, 150), QPointF(150, 110), QPointF(175, 135),
                                   QPointF(190, 120), QPointF(210, 150)}));
    painter.end();
    // mkpath makes any missing folder on the path before the JPEG is saved at quality 85; a
    // failure of either step is only logged.
    if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "JPEG", 85)) {
        platform::log(QStringLiteral("Error: cannot write %1").arg(path));
    }
}

// A feed: RSS 2.0 with the photo-feed properties, written as its items are added.
class FeedWriter {
public:
    // Writes the rss root with its two extra namespaces and opens the channel with its title, link
    // and an empty description; the channel stays open until finish().
    FeedWriter(const QString& title, const QString& link) : m_xml(&m_bytes) {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("rss"));
        m_xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
        m_xml.writeAttribute(QStringLiteral("xmlns:iphoto"), QStringLiteral("urn:iphoto:property"));
        m_xml.writeAttribute(QStringLiteral("xmlns:iweb"),
                             QStringLiteral("urn:pelmora:photo-feed"));
        m_xml.writeStartElement(QStringLiteral("channel"));
        m_xml.writeTextElement(QStringLiteral("title"), title);
        m_xml.writeTextElement(QStringLiteral("link"), link);
        m_xml.writeTextElement(QStringLiteral("description"), QString());
    }

    // An item with a new random identifier; an enclosure, thumbnails and the micro picture
    // follow when `picture` is given.
    struct Pictures {
        QString large;
        qint64 length = 0;
        QString thumbnail;
        QString mipThumbnail;
    };
    // Each call draws a fresh identifier from createUuid, so a rebuilt feed gives the same photo a
    // different guid.
    void addItem(const QString& title, const QString& link, const Pictures* pictures = nullptr) {
        m_xml.writeStartElement(QStringLiteral("item"));
        m_xml.writeTextElement(QStringLiteral("title"), title);
        m_xml.writeTextElement(QStringLiteral("link"), link);
        m_xml.writeStartElement(QStringLiteral("guid"));
        m_xml.writeAttribute(QStringLiteral("isPermaLink"), QStringLiteral("false"));
        m_xml.writeCharacters(D2DBaseMgrService::createUuid());
        m_xml.writeEndElement();
        if (pictures != nullptr) {
            // The enclosure points at the large picture with its byte length; the thumbnail
            // address is written for both the iphoto thumbnail and the micro element.
            m_xml.writeEmptyElement(QStringLiteral("enclosure"));
            m_xml.writeAttribute(QStringLiteral("url"), pictures->large);
            m_xml.writeAttribute(QStringLiteral("length"), QString::number(pictures->length));
            m_xml.writeAttribute(QStringLiteral("type"), QStringLiteral("image/jpeg"));
            m_xml.writeTextElement(QStringLiteral("iphoto:thumbnail"), pictures->thumbnail);
            m_xml.writeTextElement(QStringLiteral("iweb:micro"), pictures->thumbnail);
            m_xml.writeTextElement(QStringLiteral("iweb:mip-thumbnail"), pictures->mipThumbnail);
        }
        m_xml.writeEndElement();
    }

    // writeEndDocument closes every element still open, so finish belongs after the last addItem;
    // the buffer is returned by value.
    QByteArray finish() {
        m_xml.writeEndDocument();  // closes the channel and the feed
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    QXmlStreamWriter m_xml;
};

// The history of an album's kept feed: what it shows and its newest photo, as an XML property
// list.
QByteArray historyPlist(int maxID, const QString& maxDate, qsizetype count, const QString& shows) {
    const PlistTree dict(plist_new_dict());
    // plist_dict_set_item hands each new node to the dictionary, so only the dictionary itself
    // needs freeing.
    plist_dict_set_item(dict.node, "max_photo_id_of_album", plist_new_uint(std::uint64_t(maxID)));
    plist_dict_set_item(dict.node, "max_photo_of_album_create_date",
                        plist_new_string(maxDate.toUtf8().constData()));
    plist_dict_set_item(dict.node, "max_photo_of_album_count",
                        plist_new_uint(std::uint64_t(count)));
    plist_dict_set_item(dict.node, "feed_shows", plist_new_string(shows.toUtf8().constData()));
    char* xml = nullptr;
    uint32_t length = 0;
    // plist_to_xml allocates the text; a null result gives empty bytes, and the buffer is freed
    // once it has been copied into the QByteArray.
    plist_to_xml(dict.node, &xml, &length);
    const QByteArray bytes(xml, xml ? qsizetype(length) : 0);
    plist_to_xml_free(xml);
    return bytes;
}

// What the history file says the kept feed shows; empty when it cannot be read.
QString historyShows(const QString& path) {
    // Our own small file; anything larger is not one.
    constexpr qint64 kMaxHistoryBytes = 64 * 1024;
    QFile file(path);
    // A missing file, or one over 64 KiB, gives an empty result, which never equals a signature,
    // so the caller rebuilds the feed.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxHistoryBytes) {
        return {};
    }
    const QByteArray bytes = file.read(kMaxHistoryBytes);
    plist_t root = nullptr;
    // Unparsable bytes leave root null; only a dictionary root holding a string feed_shows counts,
    // and anything else gives an empty result.
    plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    const PlistTree tree(root);
    plist_t shows = root && plist_get_node_type(root) == PLIST_DICT
                        ? plist_dict_get_item(root, "feed_shows")
                        : nullptr;
    if (!shows || plist_get_node_type(shows) != PLIST_STRING) {
        return {};
    }
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(shows, &length);
    // The string is copied using its explicit length rather than up to a terminator.
    return text ? QString::fromUtf8(text, qsizetype(length)) : QString();
}

// Maps a rendition number to a file: 0 is the modified (working) image, 2 the icon, and any other
// number, 1 included, the preview, the same grouping as D2DWebAlbumCache::renditionKind.
QString photoPath(const AlbumPhotoDO& photo, int rendition) {
    switch (rendition) {
        case 0:
            return photo.getModifyImagePath();
        case 2:
            return photo.getIconImagePath();
        default:
            return photo.getPreviewImagePath();
    }
}

}  // namespace

// The cache gets the album store's connection, so its generation follows that connection's change
// count.
D2DWebAlbum::D2DWebAlbum(Owner owner)
    : m_owner(std::move(owner)),
      m_cache(std::make_shared<D2DWebAlbumCache>(SqliteWrapper::getInstense())) {}

D2DWebAlbum::~D2DWebAlbum() = default;

// Hands out the same cache object this album notes into, so the workers see exactly the entries
// noted here.
std::shared_ptr<D2DWorkerResponder> D2DWebAlbum::workerResponder() {
    return m_cache;
}

QString D2DWebAlbum::hostText() const {
    return m_owner.hostName ? m_owner.hostName() : QString();
}

// A locked album is treated exactly like a missing one and gives null, so every caller answers
// none or Refused for it.
std::shared_ptr<AlbumFolderDO> D2DWebAlbum::openAlbum(int albumID) const {
    auto album = AlbumService().getAlbumByID(albumID);
    return album && !album->isLock() ? album : nullptr;
}

QString D2DWebAlbum::storeStamp() const {
    const auto rows = AlbumDBService::sharedAlbumDBService().executeQuery(QStringLiteral(
        "SELECT total_changes() AS t, (SELECT data_version FROM pragma_data_version()) AS v"));
    if (!rows || rows->isEmpty()) {
        return {};
    }
    return rows->first().value(QStringLiteral("t")).toString() + QLatin1Char('/') +
           rows->first().value(QStringLiteral("v")).toString();
}

bool D2DWebAlbum::copyResourceFiles() {
    const QString root = D2DFileService::webrootPath();
    D2DFileService files;
    // The old root is deleted whatever the outcome, so no stale pages stay behind, and is then
    // recreated empty.
    static_cast<void>(files.deleteFile(root));
    if (!files.createDirectory(root)) {
        return false;
    }
    const QString package =
        platform::Bundle::main().resourcePath() + QStringLiteral("/webresource");
    // When the package is missing or cannot be copied, the partly built root is still narrowed to
    // the owner before false is returned.
    if (!QFileInfo(package).isDir() || !files.copyContentsOfDirectoryToFolder(package, root)) {
        platform::log(QStringLiteral("Error: no web album pages in %1").arg(package));
        keepToOwner(root);
        return false;
    }
    const QString appName = m_owner.appName ? m_owner.appName() : QString();
    bool written = replaceInFile(
        root + QStringLiteral("/album/album.html"),
        {{QStringLiteral("@my_albums"), localized("My Albums").toHtmlEscaped()},
         {QStringLiteral("@app_name"), appName.toHtmlEscaped()},
         {QStringLiteral("'Subscribe'"), localized("Subscribe").toHtmlEscaped()},
         {QStringLiteral("Play Slideshow"), localized("Play Slideshow").toHtmlEscaped()},
         {QStringLiteral("Back to Index"), localized("Back to Index").toHtmlEscaped()}});
    // The script's texts are written into pages as text nodes, never as markup.
    written = replaceInFile(root + QStringLiteral("/album/album_files/album.js"),
                            {{QStringLiteral("@no_photo"), localized("No Photo")},
                             {QStringLiteral("@photos_format"), localized("%d Photos")},
                             {QStringLiteral("@albums_format"), localized("%d Albums")}}) &&
              written;
    // photo.html gets the Subscribe text plus each listed English text, which serves both as the
    // placeholder in the page and as the lookup key for its escaped translation.
    QList<QPair<QString, QString>> photoTexts{
        {QStringLiteral("'Subscribe'"), localized("Subscribe").toHtmlEscaped()}};
    for (const char* text : {"Back to Index", "Back to Album", "Play Slideshow", "Download",
                             "Previous", "Next", "Upload Photo:", "Please upload pic file!"}) {
        photoTexts.append({QString::fromUtf8(text), localized(text).toHtmlEscaped()});
    }
    written =
        replaceInFile(root + QStringLiteral("/album/ye_mian/photo.html"), photoTexts) && written;
    // The no-photo picture is painted after the copy, so it overwrites any packaged file of that
    // name, and the permission pass below covers it too.
    paintNoPhoto(root + QLatin1Char('/') + kNoPhoto);
    keepToOwner(root);
    // Clearing the stamp, the feeds and the cache makes the next request rebuild everything
    // against the new pages.
    m_stamp.clear();
    m_feeds.clear();
    m_cache->clear();
    return written;
}

// Lists each album from getAllCategoryAlbumsWithPhotos(false) that has no lock, linking the photo
// page with its cID as aid; when none is shown, a single "no photo" item links the placeholder
// picture. This feed is built anew on every request.
std::optional<HttpResponse> D2DWebAlbum::responseForAlbumRSS() {
    const QString host = hostText();
    FeedWriter feed(m_owner.appName ? m_owner.appName() : QString(),
                    QStringLiteral("http://%1/album/album.html").arg(host));
    int shown = 0;
    const auto albums =
        AlbumDBService::sharedAlbumDBService().getAllCategoryAlbumsWithPhotos(false);
    for (const auto& album : albums) {
        if (album->isLock()) {
            continue;
        }
        ++shown;
        feed.addItem(album->albumTitle(),
                     QStringLiteral("http://%1/album/ye_mian/photo.html?aid=%2")
                         .arg(host)
                         .arg(album->cID()));
    }
    if (shown == 0) {
        feed.addItem(QStringLiteral("no photo"),
                     QStringLiteral("http://%1/%2").arg(host, kNoPhoto));
    }
    return HttpResponse::withData(feed.finish(), kFeedType);
}

QByteArray D2DWebAlbum::buildPhotoFeed(const AlbumFolderDO& album, const QString& host,
                                       quint64 generation) {
    auto& database = AlbumDBService::sharedAlbumDBService();
    // Photos come in the album's own sort order, which is also the #n index each item links to on
    // the photo page.
    const auto photos = database.getPhotosOfAlbumCategoryOrderBy(album.cID(), album.sortType());
    // The files the feed links (filed photos of an open album) are noted now: the browser asks
    // for them next, and the workers then answer without a query on the main thread.
    for (const auto& photo : photos) {
        // All three renditions of every listed photo are noted, so a later request for any of them
        // hits the cache; the notes are dropped if the generation moved since it was read.
        for (const int kind : {0, 1, 2}) {
            m_cache->notePhotoFile(generation, photo->pID(), kind, photoPath(*photo, kind));
        }
    }
    // What the feed shows; the kept file is used only while it is the same.
    QByteArray shows = host.toUtf8() + '\n' + album.albumTitle().toUtf8() + '\n' +
                       QByteArray::number(album.sortType());
    QList<qint64> sizes;
    sizes.reserve(photos.size());
    for (const auto& photo : photos) {
        // Sizes are of the working file and are kept in photo order, so item n's enclosure length
        // matches photo n.
        const qint64 size = qint64(D2DFileService::filesize(photo->getModifyImagePath()));
        sizes.append(size);
        shows += '\n' + QByteArray::number(photo->pID()) + ':' + QByteArray::number(size) + ':' +
                 photo->pTitle().toUtf8();
    }
    const QString signature =
        QString::fromLatin1(QCryptographicHash::hash(shows, QCryptographicHash::Sha256).toHex());
    const QString cache = D2DFileService::cachePath();
    const QString feedPath = cache + QStringLiteral("/A%1.rss").arg(album.cID());
    const QString historyPath = cache + QStringLiteral("/a%1_history.plist").arg(album.cID());
    // An empty album is never served from the kept files, nor written to them below; its feed is
    // always built fresh.
    if (!photos.isEmpty()) {
        QFile kept(feedPath);
        // The kept feed is used only when the history's signature equals this one, so any change
        // of host, title, sort order, photo, photo title or file size rebuilds it.
        if (historyShows(historyPath) == signature && kept.open(QIODevice::ReadOnly)) {
            return kept.readAll();
        }
    }
    FeedWriter feed(
        album.albumTitle(),
        QStringLiteral("http://%1/album/ye_mian/photo.html?aid=%2").arg(host).arg(album.cID()));
    const QString media = QStringLiteral("http://%1/album/ye_mian/photo_files/Media/").arg(host);
    for (qsizetype n = 0; n < photos.size(); ++n) {
        const AlbumPhotoDO& photo = *photos.at(n);
        const QString folder = media + QString::number(photo.pID());
        // The enclosure uses file 0, the thumbnail file 2 and the mip thumbnail file 1 under
        // Media/<pID>/, matching photoPath's rendition numbers.
        const FeedWriter::Pictures pictures{folder + QStringLiteral("/0.jpg"), sizes.at(n),
                                            folder + QStringLiteral("/2.jpg"),
                                            folder + QStringLiteral("/1.jpg")};
        feed.addItem(photo.pTitle(),
                     QStringLiteral("http://%1/album/ye_mian/photo.html#%2").arg(host).arg(n),
                     &pictures);
    }
    // For an empty album, one "no photo" item points every picture at the placeholder, with its
    // length read from the file in the web root.
    if (photos.isEmpty()) {
        const QString picture = QStringLiteral("http://%1/%2").arg(host, kNoPhoto);
        const qint64 length = qint64(
            D2DFileService::filesize(D2DFileService::webrootPath() + QLatin1Char('/') + kNoPhoto));
        const FeedWriter::Pictures pictures{picture, length, picture, picture};
        feed.addItem(QStringLiteral("no photo"),
                     QStringLiteral("http://%1/album/ye_mian/photo.html#0").arg(host), &pictures);
    }
    const QByteArray bytes = feed.finish();
    if (!photos.isEmpty()) {
        const auto& newest = photos;
        // Finds the highest pID and that photo's creation date; with ids 3, 9 and 5 it records 9
        // and the date of photo 9.
        int maxID = 0;
        QString maxDate;
        for (const auto& photo : newest) {
            if (photo->pID() > maxID) {
                maxID = photo->pID();
                maxDate = photo->pCreateDate();
            }
        }
        const QByteArray plist = historyPlist(maxID, maxDate, photos.size(), signature);
        QDir().mkpath(cache);
        // The history is written only after the feed file committed, so a matching signature is
        // never left beside a feed that failed to be written.
        QSaveFile feedFile(feedPath);
        if (feedFile.open(QIODevice::WriteOnly) && feedFile.write(bytes) == bytes.size() &&
            feedFile.commit()) {
            QSaveFile historyFile(historyPath);
            if (historyFile.open(QIODevice::WriteOnly)) {
                historyFile.write(plist);
                static_cast<void>(historyFile.commit());
            }
        }
    }
    // The built bytes are returned even when saving them failed.
    return bytes;
}

void D2DWebAlbum::forgetWhenStoreChanged() {
    const QString stamp = storeStamp();
    // An empty stamp always counts as a change, so nothing in memory is reused while the store
    // cannot be stamped.
    if (stamp.isEmpty() || stamp != m_stamp) {
        m_feeds.clear();
        m_cache->clear();  // also for a change the cache's generation does not count
        m_stamp = stamp;
    }
}

std::optional<HttpResponse> D2DWebAlbum::responseForPhotoRSS(int albumID) {
    forgetWhenStoreChanged();
    const QString host = hostText();
    const QString key = host + QLatin1Char('#') + QString::number(albumID);
    if (const auto kept = m_feeds.constFind(key); kept != m_feeds.cend()) {
        return HttpResponse::withData(*kept, kFeedType);
    }
    // Read before the store is: what is worked out below is kept only while the store is so.
    const quint64 generation = m_cache->generation();
    const auto album = openAlbum(albumID);
    if (!album) {
        // A missing or locked album gets none and nothing is kept for it.
        return HttpResponse::none();
    }
    const QByteArray feed = buildPhotoFeed(*album, host, generation);
    m_feeds.insert(key, feed);
    return HttpResponse::withData(feed, kFeedType);
}

std::optional<HttpResponse> D2DWebAlbum::responseForPhoto(int photoID, int rendition) {
    forgetWhenStoreChanged();
    // Read before the store is: what is worked out below is kept only while the store is so.
    const quint64 generation = m_cache->generation();
    // A hit covers both a kept file and a kept none for a photo that may not be served.
    if (auto kept = m_cache->photoResponse(photoID, rendition)) {
        return kept;
    }
    std::optional<QString> file;
    auto& database = AlbumDBService::sharedAlbumDBService();
    const auto rows = database.executeQuery(
        QStringLiteral("SELECT cid, isTemp FROM pelmora_photo WHERE pID = ?"), photoID);
    // Only a filed photo (isTemp 0) in an existing album without a lock gets a file; every other
    // case leaves file empty.
    if (rows && !rows->isEmpty() && rows->first().value(QStringLiteral("isTemp")).toInt() == 0 &&
        openAlbum(rows->first().value(QStringLiteral("cid")).toInt())) {
        if (const auto photo = database.getPhotoByID(photoID)) {
            // renditionKind folds every number other than 0 and 2 onto 1, so for example rendition
            // 5 serves the preview.
            file = photoPath(*photo, D2DWebAlbumCache::renditionKind(rendition));
        }
    }
    // The outcome, none included, is noted under the generation read before the query, so workers
    // can also refuse that photo without the main thread.
    m_cache->notePhotoFile(generation, photoID, rendition, file);
    return file ? HttpResponse::withFile(*file) : HttpResponse::none();
}

std::optional<HttpResponse> D2DWebAlbum::responseForPhotoHtml(int albumID) {
    forgetWhenStoreChanged();
    const quint64 generation = m_cache->generation();
    if (auto kept = m_cache->photoHtmlResponse(albumID)) {
        return kept;
    }
    const auto album = openAlbum(albumID);
    if (!album) {
        return HttpResponse::none();
    }
    QFile page(D2DFileService::webrootPath() + QStringLiteral("/album/ye_mian/photo.html"));
    // An unreadable page gives empty text, and that empty result is what gets noted and served.
    QString text = page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
    // The title is HTML-escaped because it goes into the page's markup.
    text.replace(QStringLiteral("@album_name"), album->albumTitle().toHtmlEscaped());
    const QByteArray bytes = text.toUtf8();
    m_cache->notePage(generation, albumID, bytes);
    return HttpResponse::withData(bytes);
}

UploadFiling D2DWebAlbum::fileUploaded(int albumID, const QString& path) {
    const auto album = openAlbum(albumID);
    if (!album) {
        return UploadFiling::Refused;
    }
    // Looked at before it is decoded: a small file can hold a picture too large to decode.
    if (QFileInfo(path).size() > kMaxUploadBytes) {
        platform::log(QStringLiteral("Error: an upload over %1 bytes").arg(kMaxUploadBytes));
        return UploadFiling::Refused;
    }
    // A browser's picture: a PNG or a JPEG, told by its first bytes and walked (a camera's
    // metadata allowed) before any decoder sees it, whatever the file is named, and decoded on the
    // picture pool while the main thread goes on, no larger than the working rendition needs.
    using platform::OutsidePicture;
    // The size check caps decoded pixels at kMaxUploadPixels: 8000x8000 is exactly 64,000,000 and
    // passes, 8001x8000 fails; the byte limit is also passed to the decoder.
    const OutsidePicture::Fitted picture = OutsidePicture::decodeFileToFit(
        path,
        [](const QSize& size) { return qint64(size.width()) * size.height() <= kMaxUploadPixels; },
        kMaxUploadBytes, COImage::originDecodeBox(), OutsidePicture::Kind::Photo);
    // Checked before the null image, so an interrupted decode is not logged as a bad picture.
    if (picture.cutShort) {
        return UploadFiling::CutShort;
    }
    if (picture.image.isNull()) {
        platform::log(QStringLiteral("Error: an upload that is no picture or too large"));
        return UploadFiling::Refused;
    }
    auto image = COImage::create();
    image->setOriginImage(picture.image, QSizeF(picture.fullSize));
    // A failed import is reported as Refused, the same answer as for a bad upload or a locked
    // album.
    return AlbumService().importPhotoIntoAlbum(image, album) ? UploadFiling::Filed
                                                             : UploadFiling::Refused;
}

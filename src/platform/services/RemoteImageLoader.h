// RemoteImageLoader: pictures given by URL for image views, with a memory cache and a disk cache
// (Caches/ImageCache, one owner-only file per URL, named by the URL's SHA-256), standing in for the
// phone's web-image loader. `setImageWithUrl` shows the placeholder at once and the picture when it
// is known: from memory, from the disk cache, or once fetched. A view that was given another URL
// in the meantime (a reused table cell) keeps the newer one. Loads of one URL are shared.
//
// Only http and https URLs are fetched; other text keeps the placeholder. A download is read
// through a BoundedReply: it must answer 2xx within kTimeoutMs of silence, end within kDeadlineMs
// and stay within kMaxImageBytes. It is decoded as an OutsidePicture (a PNG or JPEG, its pixels
// only, sides of at most kMaxImageSide read from its header) on the workers it shares among its
// readers, never on the main thread, and only a picture that decodes is cached; one read back from
// the disk cache is decoded the same way, and its file removed when it does not decode. A load is
// asked for by the views that wait for it: once none of them waits any more (each gone, or given
// another URL), its decode still queued for a worker is dropped before it runs. Main thread only.
#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace platform {

class ImageView;

class RemoteImageLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxImageBytes = 2 * 1024 * 1024;
    static constexpr int kMaxImageSide = 4096;
    static constexpr int kTimeoutMs = 20000;
    static constexpr int kDeadlineMs = 60000;

    // The single loader, made on first use; it lives with the application object.
    static RemoteImageLoader& shared();

    void setImageWithUrl(ImageView* view, const QString& url, const QImage& placeholder);

    // The disk cache folder of the current sandbox, and the file a URL is kept in.
    static QString cacheFolder();
    static QString cacheFilePath(const QString& url);
    // Forgets the memory cache (the disk cache stays).
    void clearMemoryCache() { m_memory.clear(); }
    // A load of the URL (from disk or the network) has not ended yet.
    bool isLoading(const QString& url) const { return m_waiting.contains(url); }
    // How many network fetches were started, for tests of the caches.
    int fetchCount() const { return m_fetchCount; }
    // What turns fetched or kept bytes into a picture, on a worker thread: decodePicture unless
    // set (tests watch the decoding through it; an empty one restores decodePicture).
    using Decoder = std::function<QImage(const QByteArray& bytes)>;
    void setDecoder(Decoder decoder) {
        m_decoder = decoder ? std::move(decoder) : Decoder(&decodePicture);
    }
    // The picture in `bytes`, its pixels only; a null image when OutsidePicture refuses it or its
    // header declares a side over kMaxImageSide. Any thread but the main one.
    [[nodiscard]] static QImage decodePicture(const QByteArray& bytes);

private:
    explicit RemoteImageLoader(QObject* parent);
    void fromDiskOrFetch(const QString& url);
    void fetch(const QString& url);
    void decoded(const QString& url, const QByteArray& bytes, const QImage& image);
    void deliver(const QString& url, const QImage& image);
    // Ends the load of `url` when no view waits for it any more (`gone` is a view being deleted).
    void dropIfUnwanted(QString url, const QObject* gone = nullptr);

    // A load under way: the views waiting for it, and what asks the picture pool on their behalf
    // (it goes with the last of them, and the load's queued decode with it).
    struct Load {
        QList<QPointer<ImageView>> views;
        QPointer<QObject> asker;
    };

    QCache<QString, QImage> m_memory;
    QHash<QString, Load> m_waiting;
    int m_fetchCount = 0;
    Decoder m_decoder = &RemoteImageLoader::decodePicture;
};

}  // namespace platform

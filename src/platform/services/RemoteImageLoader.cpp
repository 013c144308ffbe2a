/*
 * Routes each request through three sources: the memory cache answers at once; otherwise the view
 * joins a Load in m_waiting, and only the first request of a URL starts fromDiskOrFetch. A disk
 * read that yields no picture falls through to fetch, whose body is decoded on a worker and handed
 * to decoded, which fills both caches. Every path ends in deliver, which takes the Load out of
 * m_waiting and sets the picture on the views. Each view records its current URL in a dynamic
 * property, so a late answer for a URL it no longer shows is ignored.
 */
#include "platform/services/RemoteImageLoader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/http/BoundedReply.h"
#include "platform/http/HttpAddress.h"
#include "platform/services/OutsidePicture.h"
#include "platform/ui/ImageView.h"

namespace platform {

namespace {

// Cache cost is counted in bytes, each entry charged its image's size capped at this total, so
// that one oversized picture is still accepted by QCache, which refuses any cost above its
// maximum.
constexpr int kMemoryCacheBytes = 16 * 1024 * 1024;
constexpr int kMaxRedirects = 5;
const char kUrlProperty[] = "platform.remoteImageUrl";
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool isFetchable(const QString& text) {
    return isHttpAddress(text);
}

}  // namespace

RemoteImageLoader& RemoteImageLoader::shared() {
    // A QPointer, so the loader is made again if the application object that owns it has deleted
    // it.
    static QPointer<RemoteImageLoader> instance;
    if (!instance) {
        instance = new RemoteImageLoader(QCoreApplication::instance());
    }
    return *instance;
}

RemoteImageLoader::RemoteImageLoader(QObject* parent)
    : QObject(parent), m_memory(kMemoryCacheBytes) {}

QImage RemoteImageLoader::decodePicture(const QByteArray& bytes) {
    return OutsidePicture::decode(bytes, [](const QSize& size) {
        // Either side above kMaxImageSide refuses the picture before its pixels are decoded:
        // 4096x4096 passes, 4097x10 does not.
        return size.width() <= kMaxImageSide && size.height() <= kMaxImageSide;
    });
}

QString RemoteImageLoader::cacheFolder() {
    return Sandbox::cachesPath() + QStringLiteral("/ImageCache");
}

QString RemoteImageLoader::cacheFilePath(const QString& url) {
    // Hex of the digest: 64 characters, the same for a given URL, with none of the URL's own
    // characters in the file name.
    const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256);
    return cacheFolder() + QLatin1Char('/') + QString::fromLatin1(digest.toHex());
}

void RemoteImageLoader::setImageWithUrl(ImageView* view, const QString& url,
                                        const QImage& placeholder) {
    if (!view) {
        return;
    }
    const QString before = view->property(kUrlProperty).toString();
    view->setProperty(kUrlProperty, url);
    // The view's previous load loses this view; it ends if no other view waits for it.
    if (before != url && m_waiting.contains(before)) {
        dropIfUnwanted(before);  // a reused view waits for its new picture alone
    }
    if (!isFetchable(url)) {
        view->setImage(placeholder);
        return;
    }
    if (const QImage* cached = m_memory.object(url)) {
        view->setImage(*cached);
        return;
    }
    view->setImage(placeholder);
    const bool running = m_waiting.contains(url);
    // operator[] creates the Load on the first request of a URL; later requests join it, and only
    // the first one (running false) starts loading.
    Load& load = m_waiting[url];
    load.views.append(view);
    if (!load.asker) {
        load.asker = new QObject(this);
    }
    // The connection belongs to the asker, so it goes when the load is delivered or dropped.
    connect(view, &QObject::destroyed, load.asker,
            [this, url](QObject* gone) { dropIfUnwanted(url, gone); });
    if (!running) {
        fromDiskOrFetch(url);
    }
}

// `url` is a copy: the connection that calls this may go with the asker.
void RemoteImageLoader::dropIfUnwanted(QString url, const QObject* gone) {
    const auto load = m_waiting.find(url);
    if (load == m_waiting.end()) {
        return;
    }
    // A view leaves when deleted, being deleted now, or showing another URL; the asker goes only
    // with the last view, taking any decode queued through it.
    load->views.removeIf([&](const QPointer<ImageView>& view) {
        return !view || view.data() == gone || view->property(kUrlProperty).toString() != url;
    });
    if (load->views.isEmpty()) {
        delete load->asker.data();
        m_waiting.erase(load);
    }
}

void RemoteImageLoader::fromDiskOrFetch(const QString& url) {
    // Read back through the same gate as when it came: a file that no longer passes goes.
    OutsidePicture::decodeOnWorker(
        m_waiting.value(url).asker,
        [path = cacheFilePath(url), decode = m_decoder] {
            QFile file(path);
            // A missing, oversized or unreadable file is removed, and the empty image sends the
            // load to the network.
            if (!file.exists() || file.size() > kMaxImageBytes || !file.open(QIODevice::ReadOnly)) {
                file.remove();
                return QImage();
            }
            const QImage image = decode(file.readAll());
            if (image.isNull()) {
                file.remove();
            }
            return image;
        },
        [this, url](const QImage& image) {
            if (image.isNull()) {
                fetch(url);
                return;
            }
            m_memory.insert(url, new QImage(image),
                            int(std::min<qsizetype>(image.sizeInBytes(), kMemoryCacheBytes)));
            deliver(url, image);
        });
}

void RemoteImageLoader::fetch(const QString& url) {
    ++m_fetchCount;
    QNetworkRequest request{QUrl(url, QUrl::StrictMode)};
    request.setTransferTimeout(kTimeoutMs);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    auto* answer =
        BoundedReply::get(request, {kMaxImageBytes, std::chrono::milliseconds(kDeadlineMs)}, this);
    connect(answer, &BoundedReply::finished, this, [this, answer, url] {
        answer->deleteLater();
        // A failed download goes through decoded with a null image, which logs it and ends the
        // load, leaving the placeholders.
        if (!answer->isSuccess()) {
            decoded(url, {}, QImage());
            return;
        }
        QObject* asker = m_waiting.value(url).asker;
        if (!asker) {
            return;  // no view waits for it any more
        }
        OutsidePicture::decodeOnWorker(
            asker, [bytes = answer->body(), decode = m_decoder] { return decode(bytes); },
            [this, url, bytes = answer->body()](const QImage& image) {
                decoded(url, bytes, image);
            });
    });
}

void RemoteImageLoader::decoded(const QString& url, const QByteArray& bytes, const QImage& image) {
    if (image.isNull()) {
        log(QStringLiteral("Error: no picture at %1").arg(url.left(200)));
    } else {
        m_memory.insert(url, new QImage(image),
                        int(std::min<qsizetype>(image.sizeInBytes(), kMemoryCacheBytes)));
        // The folder is owner-only; QSaveFile writes a temporary file and renames it only on
        // commit, so a failed write leaves no partial cache file.
        QDir().mkpath(cacheFolder());
        QFile::setPermissions(cacheFolder(), kOwnerOnly | QFileDevice::ExeOwner);
        QSaveFile file(cacheFilePath(url));
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly) ||
            file.write(bytes) != bytes.size() || !file.commit()) {
            log(QStringLiteral("Error: %1").arg(file.errorString()));
        }
    }
    deliver(url, image);
}

void RemoteImageLoader::deliver(const QString& url, const QImage& image) {
    // Taking the Load out first means a later request of the same URL starts a new load instead of
    // joining this ended one.
    const Load load = m_waiting.take(url);
    if (load.asker) {
        load.asker->deleteLater();  // this may run inside one of its answers
    }
    if (image.isNull()) {
        return;
    }
    for (const QPointer<ImageView>& view : load.views) {
        // Only views still showing this URL; a reused view given another URL keeps its newer
        // picture.
        if (view && view->property(kUrlProperty).toString() == url) {
            view->setImage(image);
        }
    }
}

}  // namespace platform

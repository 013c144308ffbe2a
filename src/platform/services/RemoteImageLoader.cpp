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

constexpr int kMemoryCacheBytes = 16 * 1024 * 1024;
constexpr int kMaxRedirects = 5;
const char kUrlProperty[] = "platform.remoteImageUrl";
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool isFetchable(const QString& text) {
    return isHttpAddress(text);
}

// A picture from bytes, its pixels only, refusing what is too large to decode safely.
QImage decode(const QByteArray& bytes) {
    return OutsidePicture::decode(bytes, [](const QSize& size) {
        return size.width() <= RemoteImageLoader::kMaxImageSide &&
               size.height() <= RemoteImageLoader::kMaxImageSide;
    });
}

}  // namespace

RemoteImageLoader& RemoteImageLoader::shared() {
    static QPointer<RemoteImageLoader> instance;
    if (!instance) {
        instance = new RemoteImageLoader(QCoreApplication::instance());
    }
    return *instance;
}

RemoteImageLoader::RemoteImageLoader(QObject* parent)
    : QObject(parent), m_memory(kMemoryCacheBytes) {}

QString RemoteImageLoader::cacheFolder() {
    return Sandbox::cachesPath() + QStringLiteral("/ImageCache");
}

QString RemoteImageLoader::cacheFilePath(const QString& url) {
    const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256);
    return cacheFolder() + QLatin1Char('/') + QString::fromLatin1(digest.toHex());
}

void RemoteImageLoader::setImageWithUrl(ImageView* view, const QString& url,
                                        const QImage& placeholder) {
    if (!view) {
        return;
    }
    view->setProperty(kUrlProperty, url);
    if (!isFetchable(url)) {
        view->setImage(placeholder);
        return;
    }
    if (const QImage* cached = m_memory.object(url)) {
        view->setImage(*cached);
        return;
    }
    const QImage stored = fromDisk(url);
    if (!stored.isNull()) {
        view->setImage(stored);
        return;
    }
    view->setImage(placeholder);
    const bool running = m_waiting.contains(url);
    m_waiting[url].append(view);
    if (!running) {
        fetch(url);
    }
}

QImage RemoteImageLoader::fromDisk(const QString& url) {
    QFile file(cacheFilePath(url));
    if (!file.exists() || file.size() > kMaxImageBytes || !file.open(QIODevice::ReadOnly)) {
        return QImage();
    }
    const QImage image = decode(file.readAll());
    if (!image.isNull()) {
        m_memory.insert(url, new QImage(image),
                        int(std::min<qsizetype>(image.sizeInBytes(), kMemoryCacheBytes)));
    }
    return image;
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
        const QImage image = answer->isSuccess() ? decode(answer->body()) : QImage();
        if (image.isNull()) {
            log(QStringLiteral("Error: no picture at %1").arg(url.left(200)));
        } else {
            m_memory.insert(url, new QImage(image),
                            int(std::min<qsizetype>(image.sizeInBytes(), kMemoryCacheBytes)));
            QDir().mkpath(cacheFolder());
            QFile::setPermissions(cacheFolder(), kOwnerOnly | QFileDevice::ExeOwner);
            QSaveFile file(cacheFilePath(url));
            if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly) ||
                file.write(answer->body()) != answer->body().size() || !file.commit()) {
                log(QStringLiteral("Error: %1").arg(file.errorString()));
            }
        }
        deliver(url, image);
    });
}

void RemoteImageLoader::deliver(const QString& url, const QImage& image) {
    const QList<QPointer<ImageView>> views = m_waiting.take(url);
    if (image.isNull()) {
        return;
    }
    for (const QPointer<ImageView>& view : views) {
        if (view && view->property(kUrlProperty).toString() == url) {
            view->setImage(image);
        }
    }
}

}  // namespace platform

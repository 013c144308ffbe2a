/*
 * Maps each path's UTF-8 bytes to an entry holding the picture and a use stamp. Every lookup
 * stamps its entry from a counter that only goes up, so the smallest stamp among held pictures
 * marks the least recently looked up one. A miss reads the file, adds its byte size to a running
 * total and trims, and the constructor's observer sends the application's memory warning here.
 */
#include "jigsaw/screen/QmvImageMemoryManage.h"

#include <QCoreApplication>

#include "platform/core/Application.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ImageLoader.h"
#include "shell/image/ImageFiles.h"
#include "shell/storage/SandboxPaths.h"

QmvImageMemoryManage& QmvImageMemoryManage::getInstance() {
    // Made once, thread-safely; it lives as long as the application object.
    static QmvImageMemoryManage* instance = new QmvImageMemoryManage(QCoreApplication::instance());
    return *instance;
}

QmvImageMemoryManage::QmvImageMemoryManage(QObject* parent) : QObject(parent) {
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QString::fromLatin1(platform::ApplicationDidReceiveMemoryWarningNotification),
        [this](const platform::Notification&) { didReceiveMemoryWarning(); });
}

QImage QmvImageMemoryManage::imageOfPath(const QString& path) {
    // A new path gets an empty entry here, so a file that cannot be read still leaves its key
    // behind.
    Entry& entry = m_pImagesMap[path.toUtf8()];
    entry.lastUse = ++m_useClock;
    if (entry.image.isNull()) {
        ++m_fileReads;
        QImage read = SandboxPaths::isDownloadedFile(path) ? loadDownloadedPicture(path)
                                                           : platform::loadImage(path);
        // A pack's picture is read with the run loop turning: an ask meanwhile may have put the
        // picture in already (entries stay where they are, so `entry` is still this path's).
        if (entry.image.isNull()) {
            entry.image = std::move(read);
            m_cachedBytes += entry.image.sizeInBytes();
        }
        // Copied before trimming, because a picture bigger than the whole limit is let go at once,
        // yet this lookup still returns it.
        const QImage found = entry.image;
        trimToLimit();
        return found;
    }
    return entry.image;
}

void QmvImageMemoryManage::didReceiveMemoryWarning() {
    for (auto& [key, entry] : m_pImagesMap) {
        entry.image = QImage();
    }
    // Keys and stamps stay, so the next lookup of any path reads its file again.
    m_cachedBytes = 0;
}

void QmvImageMemoryManage::setByteLimit(qint64 bytes) {
    m_byteLimit = bytes;
    trimToLimit();
}

int QmvImageMemoryManage::cachedPictureCount() const {
    int count = 0;
    for (const auto& [key, entry] : m_pImagesMap) {
        count += entry.image.isNull() ? 0 : 1;
    }
    return count;
}

void QmvImageMemoryManage::trimToLimit() {
    while (m_cachedBytes > m_byteLimit) {
        Entry* oldest = nullptr;
        for (auto& [key, entry] : m_pImagesMap) {
            if (!entry.image.isNull() && (!oldest || entry.lastUse < oldest->lastUse)) {
                oldest = &entry;
            }
        }
        // Reached when the total is over the limit but no picture is held, as with a negative
        // limit; without it the loop would never end.
        if (!oldest) {
            break;
        }
        m_cachedBytes -= oldest->image.sizeInBytes();
        oldest->image = QImage();
    }
}

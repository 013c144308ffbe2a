/*
 * Finds package pictures through the main bundle and decodes them with loadImage. When the bundle
 * has no path, loadPackageImage rebuilds the path the file would have and reports it missing,
 * while optionalPackageImage stays silent. The missing-picture observer sits in a function-local
 * static guarded by its own mutex, so any thread may swap it or trigger it.
 */
#include "platform/ui/PackageImage.h"

#include <QDir>

#include <mutex>
#include <utility>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/ui/ImageLoader.h"

namespace platform {
namespace {

// Function-local statics are built on first use, and C++ makes that initialisation thread-safe.
std::mutex& observerMutex() {
    static std::mutex mutex;
    return mutex;
}

MissingPictureObserver& missingPictureObserver() {
    static MissingPictureObserver observer;
    return observer;
}

}  // namespace

MissingPictureObserver setMissingPictureObserver(MissingPictureObserver observer) {
    const std::lock_guard lock(observerMutex());
    // std::exchange hands back the previous observer, so a caller can restore it afterwards.
    return std::exchange(missingPictureObserver(), std::move(observer));
}

void reportMissingPicture(const QString& path, const QString& reason) {
    log(QStringLiteral("Cannot load image %1: %2").arg(path, reason));
    // The observer is copied under the lock and called outside it, so an observer that calls
    // setMissingPictureObserver does not block on the non-recursive mutex.
    MissingPictureObserver observer;
    {
        const std::lock_guard lock(observerMutex());
        observer = missingPictureObserver();
    }
    if (observer) {
        observer(path);
    }
}

QImage loadPackageImage(const QString& name, const QString& type, const QString& directory) {
    const Bundle& bundle = Bundle::main();
    const QString path = bundle.pathForResource(name, type, directory);
    if (!path.isEmpty()) {
        return loadImage(path);
    }
    // A refused name (one that would leave the package) was logged as such; it names no picture.
    const bool leaves = QDir::isAbsolutePath(name) || QDir::isAbsolutePath(directory) ||
                        name.split(QLatin1Char('/')).contains(QStringLiteral("..")) ||
                        directory.split(QLatin1Char('/')).contains(QStringLiteral(".."));
    if (name.isEmpty() || leaves) {
        return {};
    }
    // A type given as "png" or ".png" yields "png": name "icon" in directory "tabs" is reported as
    // the resource path plus "/tabs/icon.png". An empty type leaves the bare name.
    const QString extension = type.startsWith(QLatin1Char('.')) ? type.mid(1) : type;
    QString relative = extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
    if (!directory.isEmpty()) {
        relative = directory + QLatin1Char('/') + relative;
    }
    reportMissingPicture(bundle.resourcePath() + QLatin1Char('/') + relative,
                         QStringLiteral("not in the package"));
    return {};
}

QImage optionalPackageImage(const QString& name, const QString& type, const QString& directory) {
    const QString path = Bundle::main().pathForResource(name, type, directory);
    return path.isEmpty() ? QImage() : loadImage(path);
}

}  // namespace platform

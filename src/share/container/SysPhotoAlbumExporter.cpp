/*
 * Saves the exporter's picture to the system photo album on a worker and reports the outcome.
 * beginWithView shows an activity message, sets m_saving and starts the save. The completion hands
 * the result's error, empty when saved, to imageDidFinishSavingWithError, which clears m_saving,
 * shows success or failure and tells the delegate.
 */
#include "share/container/SysPhotoAlbumExporter.h"

#include <memory>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Worker.h"
#include "platform/services/SavedPhotosAlbum.h"
#include "shell/widgets/PstActivityIndicator.h"

using platform::localizedString;

QImage SysPhotoAlbumExporter::icon() {
    return iconNamed(QStringLiteral("icon_albums"));
}

QString SysPhotoAlbumExporter::description() {
    return localizedString(QStringLiteral("Albums"));
}

void SysPhotoAlbumExporter::beginWithView(platform::View* view) {
    Q_UNUSED(view);
    // A second call while m_saving is set returns without starting another save or touching the
    // indicator.
    if (m_saving) {
        return;  // one save at a time
    }
    PstActivityIndicator::currentIndicator()->displayActivity(
        localizedString(QStringLiteral("PubExport_SavePhotoToSysAlbum")));
    // The worker only reads its own reference to the picture's pixels.
    const QImage picture = image();
    // Shared between the two closures: the worker fills it in and the completion reads it.
    auto result = std::make_shared<platform::SavedPhotosAlbum::SaveResult>();
    m_saving = true;
    platform::Worker::start(
        this,
        [picture, result](platform::WorkerToken&) {
            *result = platform::SavedPhotosAlbum::saveImage(picture);
        },
        [this, result] {
            imageDidFinishSavingWithError(result->saved ? QString() : result->error);
        });
}

void SysPhotoAlbumExporter::imageDidFinishSavingWithError(const QString& error) {
    // Cleared first, so a delegate reacting to the failure or finish can start a new save.
    m_saving = false;
    if (!error.isEmpty()) {
        platform::log(QStringLiteral("Error: %1").arg(error));
        PstActivityIndicator::currentIndicator()->displayCompleted(
            localizedString(QStringLiteral("expt failed")));
        tellFailed(error);
        return;
    }
    PstActivityIndicator::currentIndicator()->displayCompleted(
        localizedString(QStringLiteral("expt successful")));
    tellFinished();
}

/*
 * Copies photos not yet backed up into the system's saved-photos album one at a time, with
 * progress shown in a panel. checkForBackup collects the pending photos, shows the panel and
 * starts a worker thread. The worker saves each image, posts the result to the main thread and
 * waits until the handler there clears waitingImage, so saves and database updates stay in step.
 * The handler marks the photo, advances the counters and refreshes the panel, and the panel's
 * button sets isCanceled, which the worker notices within one poll.
 */
#include "album/backup/AlbumBackupManager.h"

#include <QImage>
#include <QThread>

#include "album/backup/AlbumBackupViewController.h"
#include "album/store/AlbumDBService.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Worker.h"
#include "platform/services/SavedPhotosAlbum.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

// How often the worker looks whether its copy completed or the user stopped.
constexpr int kPollMs = 10;

}  // namespace

AlbumBackupManager& AlbumBackupManager::sharedAlbumBackupManager() {
    // Lives until the process ends.
    static AlbumBackupManager* instance = new AlbumBackupManager;
    return *instance;
}

void AlbumBackupManager::checkForBackup() {
    if (isRunning()) {
        return;
    }
    const std::optional<PhotoList> pending =
        AlbumDBService::sharedAlbumDBService().getAllNotBackupPhotos();
    // No result or an empty list leaves the panel hidden and starts nothing.
    if (!pending || pending->isEmpty()) {
        return;
    }
    // The panel is created once and reused across backups, with this manager as its delegate.
    if (!m_backupViewController) {
        m_backupViewController = new AlbumBackupViewController(this);
        m_backupViewController->setDelegate(this);
    }
    if (platform::Window* window = platform::Window::keyWindow()) {
        window->windowView()->addSubview(m_backupViewController->view());
    }
    m_backupViewController->cancelButtonLabel()->setText(
        platform::localizedString(QStringLiteral("CANCEL_BUTTON")));

    m_photos = *pending;
    m_index = 0;
    m_saved = 0;
    // A new pair of flags: a worker of an earlier backup can never touch this one's.
    m_flags = std::make_shared<Flags>();
    updateUIInMainThread();
    QStringList paths;
    // Paths are copied out on the main thread so the worker never touches the photo objects.
    for (const std::shared_ptr<AlbumPhotoDO>& photo : std::as_const(m_photos)) {
        paths.append(photo->getModifyImagePath());
    }
    startCopying(paths);
}

void AlbumBackupManager::startCopying(const QStringList& paths) {
    const std::shared_ptr<Flags> flags = m_flags;
    AlbumBackupManager* manager = this;  // lives as long as the process
    // Capturing the flags pointer keeps this backup's flags alive for the worker even after a
    // later backup replaces m_flags.
    m_worker = platform::Worker::start(this, [paths, flags, manager](platform::WorkerToken& token) {
        for (int i = 0; i < paths.size(); ++i) {
            if (flags->isCanceled || token.isCancelled()) {
                return;
            }
            const QImage image(paths[i]);
            // Set before the result is posted, so the main-thread handler's reset cannot come
            // before it and the wait below always ends on it.
            flags->waitingImage = true;
            const platform::SavedPhotosAlbum::SaveResult result =
                platform::SavedPhotosAlbum::saveImage(image);
            const QString error = result.saved ? QString() : result.error;
            platform::runOnMainThread(manager, [manager, error, i] {
                manager->imageDidFinishSavingWithErrorContextInfo(error, i);
            });
            // Waits until the main thread has handled this photo or a cancel arrives, checking
            // every kPollMs (10 ms).
            while (flags->waitingImage && !flags->isCanceled && !token.isCancelled()) {
                QThread::msleep(kPollMs);
            }
        }
    });
}

void AlbumBackupManager::imageDidFinishSavingWithErrorContextInfo(const QString& error,
                                                                  int photoIndex) {
    // Cleared first, so the worker moves on even when the index is out of range.
    if (m_flags) {
        m_flags->waitingImage = false;
    }
    // m_index counts every finished photo, failed or saved; m_saved counts only the successes.
    ++m_index;
    if (photoIndex < 0 || photoIndex >= m_photos.size()) {
        return;
    }
    const std::shared_ptr<AlbumPhotoDO> photo = m_photos.at(photoIndex);
    if (!error.isEmpty()) {
        platform::log(QStringLiteral("Error: %1").arg(error));
    } else {
        ++m_saved;
        // Attribute_01 set to "1" is the backup mark that updatePhotoBackupStatus stores.
        photo->setAttribute_01(QStringLiteral("1"));
        if (!AlbumDBService::sharedAlbumDBService().updatePhotoBackupStatus(*photo)) {
            platform::log(QStringLiteral("Error: the backup mark of photo %1 was not stored")
                              .arg(photo->pID()));
        }
    }
    updateUIInMainThread();
}

void AlbumBackupManager::updateUIInMainThread() {
    AlbumBackupViewController* panel = m_backupViewController;
    if (!panel) {
        return;
    }
    const int count = static_cast<int>(m_photos.size());
    using platform::localizedString;
    // While photos remain, say 1 of 3 done, the label gets 2 and 3 and the bar shows 1/3, about
    // 0.33.
    if (m_index < count) {
        panel->infoLabel()->setText(
            localizedString(QStringLiteral("backup_processing_msg")).arg(m_index + 1).arg(count));
        panel->backupProgressView()->setProgress(count > 0 ? float(m_index) / float(count) : 0);
        return;
    }
    // Once all are done, the bar is full, the label shows saved against total, and the button text
    // becomes the done label.
    panel->backupProgressView()->setProgress(1);
    panel->infoLabel()->setText(
        localizedString(QStringLiteral("backup_process_over_msg")).arg(m_saved).arg(count));
    panel->cancelButtonLabel()->setText(localizedString(QStringLiteral("DONE_BUTTON")));
}

void AlbumBackupManager::buttonClicked() {
    if (m_flags) {
        // The worker stops at its next check, within one poll interval of finishing the photo it
        // is saving.
        m_flags->isCanceled = true;
    }
    // The panel's view is removed only if it was loaded, whether the backup was still running or
    // already done.
    if (m_backupViewController && m_backupViewController->isViewLoaded()) {
        m_backupViewController->view()->removeFromSuperview();
    }
}

// The photo backup: copies every album photo not backed up yet into the system photo album
// (platform::SavedPhotosAlbum), one after another on a worker, while a panel shows the progress
// and offers to stop. A photo is marked backed up (its record's flag "1") only when its copy was
// saved; a failed copy stays unmarked, so the next backup tries it again.
//
// The worker shares only two atomic flags with the main thread (a copy is waiting for its
// completion; the user stopped); the completion of each copy, the record's mark and the panel
// run on the main thread, where every database call runs. The panel says "done" only after the
// completion of the last copy. One backup runs at a time. One instance per process.
#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

#include "album/backup/AlbumBackupViewController.h"
#include "album/backup/AlbumBackupViewControllerDelegate.h"
#include "album/store/AlbumFolderDO.h"
#include "platform/core/Worker.h"

class AlbumBackupManager : public QObject, public AlbumBackupViewControllerDelegate {
    Q_OBJECT
public:
    using PhotoList = AlbumFolderDO::PhotoList;

    static AlbumBackupManager& sharedAlbumBackupManager();

    // Starts a backup when there is something to copy and none runs.
    void checkForBackup();
    // The panel's button: stops the backup (a copy under way still completes) and removes the
    // panel; after the end it only removes the panel.
    void buttonClicked() override;
    // The completion of the copy of photos()[photoIndex]; an empty error means it was saved.
    void imageDidFinishSavingWithErrorContextInfo(const QString& error, int photoIndex);
    void updateUIInMainThread();

    PhotoList photos() const { return m_photos; }
    AlbumBackupViewController* backupViewController() const { return m_backupViewController; }
    // Copies completed (saved or not) in the present backup.
    int index() const { return m_index; }
    // Copies saved in the present backup.
    int savedCount() const { return m_saved; }
    bool isCanceled() const { return m_flags && m_flags->isCanceled; }
    bool waitingImage() const { return m_flags && m_flags->waitingImage; }
    bool isRunning() const { return m_worker != nullptr; }

private:
    struct Flags {
        std::atomic<bool> isCanceled{false};
        std::atomic<bool> waitingImage{false};
    };

    AlbumBackupManager() = default;
    void startCopying(const QStringList& paths);

    PhotoList m_photos;
    QPointer<AlbumBackupViewController> m_backupViewController;
    int m_index = 0;
    int m_saved = 0;
    std::shared_ptr<Flags> m_flags;
    QPointer<platform::Worker> m_worker;
};

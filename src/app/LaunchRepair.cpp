#include "app/LaunchRepair.h"

#include "album/store/AlbumDBService.h"
#include "app/StartUpRepair.h"
#include "factory/editor/FacUndoService.h"
#include "platform/core/Worker.h"

LaunchRepair::LaunchRepair(std::function<void()> whenStoreChanged, QObject* parent)
    : QObject(parent),
      m_whenStoreChanged(std::move(whenStoreChanged)),
      m_findings(std::make_shared<Findings>()) {
    if (!StartUpRepair::takeSandboxLock()) {
        m_finished = true;
        return;
    }
    // Step files of an edit that ended without clearing them are full copies of photos: none may
    // outlive the launch after. They lie in one folder, so this costs one listing.
    FacUndoService::removeOrphanStepFiles();
    // The photo rows there are now are read later, on a worker; photos filed meanwhile take later
    // keys.
    m_lastPhotoKey = AlbumDBService::sharedAlbumDBService().getMaxPhotoID();
}

void LaunchRepair::lookThroughFiles() {
    if (m_finished || m_looking) {
        return;
    }
    m_looking = true;
    const std::shared_ptr<Findings> findings = m_findings;
    m_writesWorker = platform::Worker::start(
        this,
        [findings](platform::WorkerToken& token) {
            findings->interruptedWrites =
                StartUpRepair::findInterruptedWrites([&token] { return token.isCancelled(); });
        },
        [this] { workerReturned(); });
    ++m_workersRunning;
    m_photosWorker = platform::Worker::start(
        this,
        [findings, lastPhotoKey = m_lastPhotoKey](platform::WorkerToken& token) {
            SqliteWrapper reader;
            if (!reader.open(BaseMgrService::databasePath(), SqliteWrapper::OpenMode::ReadOnly)) {
                return;  // logged; nothing is repaired
            }
            BaseMgrService store(reader);
            const std::optional<AlbumStoreRepair::Photos> photos =
                AlbumStoreRepair::readPhotos(store, lastPhotoKey);
            if (photos) {
                findings->suspects = AlbumStoreRepair::findSuspects(
                    *photos, [&token] { return token.isCancelled(); });
            }
        },
        [this] { workerReturned(); });
    ++m_workersRunning;
}

LaunchRepair::~LaunchRepair() {
    for (platform::Worker* worker : {m_writesWorker.data(), m_photosWorker.data()}) {
        if (worker) {
            worker->cancel();
            worker->wait();
        }
    }
}

void LaunchRepair::finishNow() {
    if (m_finished) {
        return;
    }
    lookThroughFiles();
    for (platform::Worker* worker : {m_writesWorker.data(), m_photosWorker.data()}) {
        if (worker) {
            // Its report would come too late; the repair is made here instead.
            worker->wait();
            worker->cancel();
        }
    }
    repair();
}

void LaunchRepair::workerReturned() {
    if (--m_workersRunning == 0 && !m_finished) {
        repair();
    }
}

void LaunchRepair::repair() {
    m_finished = true;
    StartUpRepair::removeInterruptedWrites(m_findings->interruptedWrites);
    const AlbumStoreRepair::Result result = AlbumStoreRepair::repairSuspects(m_findings->suspects);
    m_findings.reset();
    if (result.changedAnything() && m_whenStoreChanged) {
        m_whenStoreChanged();
    }
}

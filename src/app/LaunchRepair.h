// The start-up repair (StartUpRepair) as a launch runs it, so the first screen does not wait on
// the disk: the sandbox lock and the undo step files are seen to at once, the look through the
// files (every temporary file; the photo rows there were at launch, read over a connection of the
// worker's own, and every photo's renditions) is left to two workers started when the caller
// says (once the first screen shows), and what they found is repaired on the main thread when
// both have reported, each finding checked again as it stands then. When that changed the album
// store, whenStoreChanged runs, so screens that read it before the repair read it again. Main
// thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

#include "album/store/AlbumStoreRepair.h"

namespace platform {
class Worker;
}

class LaunchRepair : public QObject {
    Q_OBJECT
public:
    // Takes the sandbox lock and removes the undo step files at once, before an editor can make
    // new ones; the rest waits for lookThroughFiles().
    explicit LaunchRepair(std::function<void()> whenStoreChanged, QObject* parent = nullptr);
    // Stops the workers and waits for them; what they found is then left for the next launch.
    ~LaunchRepair() override;

    // Starts the two workers (once).
    void lookThroughFiles();
    // Looks (when that has not started), waits for the workers and repairs now (the process is
    // about to end).
    void finishNow();
    // True once the repair is done, or when it had nothing to do (another process's sandbox).
    bool isFinished() const { return m_finished; }

private:
    struct Findings {
        QStringList interruptedWrites;
        AlbumStoreRepair::Suspects suspects;
    };

    void workerReturned();
    void repair();

    std::function<void()> m_whenStoreChanged;
    std::shared_ptr<Findings> m_findings;
    QPointer<platform::Worker> m_writesWorker;
    QPointer<platform::Worker> m_photosWorker;
    int m_lastPhotoKey = 0;
    int m_workersRunning = 0;
    bool m_looking = false;
    bool m_finished = false;
};

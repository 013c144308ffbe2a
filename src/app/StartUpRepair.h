// What a launch mends: the leftovers of a process that was killed, lost its power or ran out of
// disk in the middle of a write. Run once per launch, on the main thread, after the main database
// was opened (its journal has then been rolled back); everything it removes is logged with what
// it was and why it went.
//
// - Temporary files of interrupted atomic writes anywhere in the sandbox: "<name>.XXXXXX" beside
//   a photo rendition, database, credential store, user defaults file or mail (where the file
//   system cannot make unnamed temporary files, a write keeps its data under such a name until it
//   is renamed), and "qt_temp.XXXXXX" of an interrupted copy.
// - The hidden folders of pack installs that never ended, with what was unpacked into them
//   (RpkResourceInstaller::isStagingLeftover).
// - The album store's rows and photo folders (AlbumStoreRepair).
// - Undo step files that no edit owns (FacUndoService::removeOrphanStepFiles).
// While another process holds the sandbox's lock (a lock on "Library/pelmora.lock", taken here and
// kept until the process ends) nothing is repaired: what it writes is not left over (logged).
//
// run() does it all at once, before anything reads the stored data. A launch uses LaunchRepair
// instead, which leaves the looking to workers and has screens read the album store again when
// the repair changed it.
#pragma once

#include <QStringList>

#include <functional>

class StartUpRepair {
public:
    StartUpRepair() = delete;

    static void run();
    // The first step alone; how many files were removed.
    static int removeInterruptedWrites();

    // The steps apart, for a launch that looks on workers. False (logged) when another process
    // holds the sandbox: nothing may be repaired then.
    [[nodiscard]] static bool takeSandboxLock();
    // The temporary files of interrupted writes; nothing is changed. Any thread; stops early,
    // with a partial list that must not be used, once `cancelled` says so.
    [[nodiscard]] static QStringList findInterruptedWrites(
        const std::function<bool()>& cancelled = {});
    // Removes them (logged); a file that has gone meanwhile is nothing to remove. Main thread.
    static int removeInterruptedWrites(const QStringList& paths);
};

// What a launch mends before any screen reads the stored data: the leftovers of a process that
// was killed, lost its power or ran out of disk in the middle of a write. Run once per launch,
// on the main thread, after the main database was opened (its journal has then been rolled
// back); everything it removes is logged with what it was and why it went.
//
// - Temporary files of interrupted atomic writes anywhere in the sandbox: "<name>.XXXXXX" beside
//   a photo rendition, database, credential store or user defaults file (where the file system
//   cannot make unnamed temporary files, a write keeps its data under such a name until it is
//   renamed), and "qt_temp.XXXXXX" of an interrupted copy.
// - The album store's rows and photo folders (AlbumStoreRepair).
// - Undo step files that no edit owns (FacUndoService::removeOrphanStepFiles).
// While another process holds the sandbox's lock (a lock on "Library/pelmora.lock", taken here and
// kept until the process ends) nothing is repaired: what it writes is not left over (logged).
#pragma once

class StartUpRepair {
public:
    StartUpRepair() = delete;

    static void run();
    // The first step alone; how many files were removed.
    static int removeInterruptedWrites();
};

// AlbumStoreRepair: brings the photo rows and the photo folders back into agreement after the
// process ended in the middle of a change (killed, out of power). Run at launch, before any
// screen reads the album store; main thread only.
//
// A photo row is committed with its folder before its files are written (AlbumService), a
// clone's files are copied before its row is committed and a deleted photo's folder goes after
// its row, so an interrupted change can leave:
// - a row whose folder holds none of its renditions: the row and its folder are removed;
// - a row whose working file is there but whose preview or icon is missing or older than it (the
//   working file is always written first): they are made again from the working file, so the
//   photo is whole and shows one state. A working file rewritten for its position tags alone
//   keeps its time (AlbumService), so a finished position save is never taken for this;
// - a photo folder ("P" and the key) whose key has no row: the folder is removed.
// Nothing else is touched: rows whose creation date names no day (their folder is not fixed),
// rows without a folder at all, rows that lost only their working file, and every folder whose
// key has a row are left as they are (logged). Each removal and remake is logged with its
// reason.
//
// A launch that does not wait on the disk splits the work: a worker reads the rows there were at
// launch over a connection of its own and looks at the files (findSuspects: a few stats per
// photo, nothing changed), and the main thread repairs what it found (repairSuspects), checking
// each suspect again as it stood then.
#pragma once

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AlbumPhotoDO;
class BaseMgrService;

class AlbumStoreRepair {
public:
    struct Result {
        int removedRows = 0;
        int remadePhotos = 0;
        int removedFolders = 0;
        bool changedAnything() const { return removedRows + remadePhotos + removedFolders > 0; }
    };
    using Photos = QList<std::shared_ptr<const AlbumPhotoDO>>;
    // What the files say needs a closer look: photos that are not plainly whole (including those
    // without a folder) and photo folders whose key had no row.
    struct Suspects {
        Photos photos;
        QStringList folders;
    };

    AlbumStoreRepair() = delete;

    // Reads every photo row; when they cannot be read nothing is changed (logged).
    static Result repairPhotosAndFolders();

    // Key and creation date of every photo row, which name its folder and files; std::nullopt
    // (logged) when the rows cannot be read. Main thread.
    [[nodiscard]] static std::optional<Photos> readPhotos();
    // The same over `store`, a reader of the thread that calls, for the rows with keys up to
    // `lastKey`: the rows there were when that key was the last, later photos taking later keys.
    [[nodiscard]] static std::optional<Photos> readPhotos(BaseMgrService& store, int lastKey);
    // Files only, any thread; the records are only read. Stops early, with a partial answer
    // that must not be used, once `cancelled` says so.
    [[nodiscard]] static Suspects findSuspects(const Photos& photos,
                                               const std::function<bool()>& cancelled = {});
    // Main thread: each suspect is checked again and repaired as repairPhotosAndFolders would.
    static Result repairSuspects(const Suspects& suspects);
};

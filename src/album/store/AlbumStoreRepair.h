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
//   photo is whole and shows one state. A working file changed alone (its position tags) gets
//   its preview and icon made again once as well, which shows the same picture;
// - a photo folder ("P" and the key) whose key has no row: the folder is removed.
// Nothing else is touched: rows whose creation date names no day (their folder is not fixed),
// rows without a folder at all, rows that lost only their working file, and every folder whose
// key has a row are left as they are (logged). Each removal and remake is logged with its
// reason.
#pragma once

class AlbumStoreRepair {
public:
    struct Result {
        int removedRows = 0;
        int remadePhotos = 0;
        int removedFolders = 0;
    };

    AlbumStoreRepair() = delete;

    // Reads every photo row; when they cannot be read nothing is changed (logged).
    static Result repairPhotosAndFolders();
};

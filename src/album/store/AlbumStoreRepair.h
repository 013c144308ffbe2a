// AlbumStoreRepair: brings the photo rows and the photo folders back into agreement after the
// process ended in the middle of a change (killed, out of power). Run at launch, before any
// screen reads the album store; main thread only.
//
// A photo row is written before its files (AlbumService), a clone's files are copied before its
// row is committed and a deleted photo's folder goes after its row, so an interrupted change can
// leave:
// - a row whose working file never appeared: the row and its folder are removed;
// - a row whose working file is there but whose preview or icon is missing or older than it (an
//   edit's renditions are written working file first): they are made again from the working
//   file, so the photo is whole and shows one state. A working file changed alone (its position
//   tags) gets its preview and icon made again once as well, which shows the same picture;
// - a photo folder ("P" and the key) whose key has no row: the folder is removed.
// Rows whose creation date names no day have no fixed folder (AlbumPhotoDO) and are left alone,
// and so is every folder whose key has a row. Each removal and remake is logged with its reason.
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

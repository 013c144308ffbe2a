// AlbumReadAhead: the home screen's first album list (every album with its photos), read on a few
// worker threads, each over a read-only connection of its own, while the launch does the rest.
//
// start() begins a read unless one is already waiting to be taken; nothing is read while the
// database file is not there yet. take() hands the list over, waiting for the read when it still
// runs. It answers nothing when there was no read, when it failed, or when the database may have
// changed since (a commit by any connection, a damaged file replaced by a fresh seed): the caller
// then reads for itself. Main thread only.
#pragma once

#include <optional>

#include "album/store/AlbumDBService.h"

class AlbumReadAhead {
public:
    AlbumReadAhead() = delete;

    static void start();
    // True while a read started and not yet taken is still running.
    [[nodiscard]] static bool isReading();
    [[nodiscard]] static std::optional<AlbumDBService::AlbumList> take();
};

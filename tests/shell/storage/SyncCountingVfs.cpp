/*
 * Installs, as sqlite's default, a VFS copied from the default one it finds at construction. Its
 * open puts each file the default VFS opens behind a shim header whose io table forwards every
 * call to the real file, except sync, which first counts the call. Each sync goes into one of two
 * atomic counters, depending on whether it runs on the thread that built the object. Connections
 * opened after construction and before destruction go through it, and the destructor takes it off
 * sqlite's list again.
 */
#include "SyncCountingVfs.h"

#include <cstddef>

namespace {

// The shim's file: its own methods first, the default VFS's file right behind.
struct ShimFile {
    // Must stay the first member: sqlite hands out a pointer to it, and shim() reinterprets that
    // pointer as the whole ShimFile.
    sqlite3_file base;
    sqlite3_io_methods methods;
    SyncCountingVfs* vfs;
    // The real file lives in the bytes right after the header, inside the szOsFile bytes that
    // sqlite allocates for each file.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

ShimFile* shim(sqlite3_file* file) {
    return reinterpret_cast<ShimFile*>(file);
}

// Forwards one io method to the default VFS's file.
template <auto Member, typename... Args>
int forward(sqlite3_file* file, Args... args) {
    // Calls the same io method on the real file, passing the real file in place of the shim and
    // every other argument unchanged. Args are spelled out at each use so that the instantiation
    // matches the slot's function pointer type.
    sqlite3_file* real = shim(file)->real();
    return (real->pMethods->*Member)(real, args...);
}

// The void twin of forward, needed for xShmBarrier because it returns nothing.
template <auto Member, typename... Args>
void forwardVoid(sqlite3_file* file, Args... args) {
    sqlite3_file* real = shim(file)->real();
    (real->pMethods->*Member)(real, args...);
}

}  // namespace

SyncCountingVfs::SyncCountingVfs()
    : m_real(sqlite3_vfs_find(nullptr)), m_owner(std::this_thread::get_id()) {
    // Copies every field, so all the calls not replaced below go straight to the default VFS.
    m_vfs = *m_real;
    m_vfs.zName = "sync-counting";
    // Sqlite allocates this many bytes per open file, enough for the shim header followed by the
    // real file.
    m_vfs.szOsFile = int(sizeof(ShimFile)) + m_real->szOsFile;
    m_vfs.pAppData = this;
    m_vfs.xOpen = &SyncCountingVfs::open;
    // The 1 makes this VFS the default, so later connections pick it up without naming it.
    sqlite3_vfs_register(&m_vfs, 1);
}

SyncCountingVfs::~SyncCountingVfs() {
    // m_vfs lives inside this object, and sqlite keeps only a pointer to it, so it has to leave
    // sqlite's list before the object goes.
    sqlite3_vfs_unregister(&m_vfs);
}

int SyncCountingVfs::open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                          int* outFlags) {
    auto* self = static_cast<SyncCountingVfs*>(vfs->pAppData);
    ShimFile* wrapped = shim(file);
    // Kept null until the table is complete: sqlite calls xClose only on a file whose pMethods is
    // set, so a failed open leaves nothing to close.
    wrapped->base.pMethods = nullptr;
    const int result = self->m_real->xOpen(self->m_real, name, wrapped->real(), flags, outFlags);
    const sqlite3_io_methods* real = wrapped->real()->pMethods;
    if (!real) {
        return result;  // nothing to close
    }
    wrapped->vfs = self;
    sqlite3_io_methods& methods = wrapped->methods;
    // Zeroed so that slots beyond the real file's iVersion stay null; the version checks below
    // fill only the ones the real file has.
    methods = {};
    methods.iVersion = real->iVersion;
    methods.xClose = &forward<&sqlite3_io_methods::xClose>;
    methods.xRead = &forward<&sqlite3_io_methods::xRead, void*, int, sqlite3_int64>;
    methods.xWrite = &forward<&sqlite3_io_methods::xWrite, const void*, int, sqlite3_int64>;
    methods.xTruncate = &forward<&sqlite3_io_methods::xTruncate, sqlite3_int64>;
    methods.xSync = &SyncCountingVfs::sync;
    methods.xFileSize = &forward<&sqlite3_io_methods::xFileSize, sqlite3_int64*>;
    methods.xLock = &forward<&sqlite3_io_methods::xLock, int>;
    methods.xUnlock = &forward<&sqlite3_io_methods::xUnlock, int>;
    methods.xCheckReservedLock = &forward<&sqlite3_io_methods::xCheckReservedLock, int*>;
    methods.xFileControl = &forward<&sqlite3_io_methods::xFileControl, int, void*>;
    methods.xSectorSize = &forward<&sqlite3_io_methods::xSectorSize>;
    methods.xDeviceCharacteristics = &forward<&sqlite3_io_methods::xDeviceCharacteristics>;
    if (real->iVersion >= 2) {
        methods.xShmMap = &forward<&sqlite3_io_methods::xShmMap, int, int, int, void volatile**>;
        methods.xShmLock = &forward<&sqlite3_io_methods::xShmLock, int, int, int>;
        methods.xShmBarrier = &forwardVoid<&sqlite3_io_methods::xShmBarrier>;
        methods.xShmUnmap = &forward<&sqlite3_io_methods::xShmUnmap, int>;
    }
    if (real->iVersion >= 3) {
        methods.xFetch = &forward<&sqlite3_io_methods::xFetch, sqlite3_int64, int, void**>;
        methods.xUnfetch = &forward<&sqlite3_io_methods::xUnfetch, sqlite3_int64, void*>;
    }
    wrapped->base.pMethods = &methods;
    return result;
}

int SyncCountingVfs::sync(sqlite3_file* file, int flags) {
    SyncCountingVfs* self = shim(file)->vfs;
    // The counter is picked by comparing thread ids with m_owner, the thread that constructed the
    // object. The count is taken before forwarding, so syncs that fail are counted too.
    ++(std::this_thread::get_id() == self->m_owner ? self->m_here : self->m_elsewhere);
    return forward<&sqlite3_io_methods::xSync, int>(file, flags);
}

// A VFS that hands every call to the default one and counts the file syncs, telling apart those
// made on the thread that installed it from those made on other threads. Installed as the
// default while alive, so every connection opened meanwhile goes through it.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <thread>

class SyncCountingVfs {
public:
    SyncCountingVfs();
    ~SyncCountingVfs();
    SyncCountingVfs(const SyncCountingVfs&) = delete;
    SyncCountingVfs& operator=(const SyncCountingVfs&) = delete;

    int syncsOnThisThread() const { return m_here.load(); }
    int syncsOnOtherThreads() const { return m_elsewhere.load(); }
    void reset() {
        m_here = 0;
        m_elsewhere = 0;
    }

private:
    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags);
    static int sync(sqlite3_file* file, int flags);

    sqlite3_vfs m_vfs = {};
    sqlite3_vfs* m_real = nullptr;
    std::thread::id m_owner;
    std::atomic<int> m_here = 0;
    std::atomic<int> m_elsewhere = 0;
};

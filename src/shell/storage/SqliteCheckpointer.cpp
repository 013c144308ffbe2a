#include "shell/storage/SqliteCheckpointer.h"

#include <QFile>

#include <sqlite3.h>

#include <utility>

#include "platform/core/Log.h"

SqliteCheckpointer::SqliteCheckpointer(QString path) : m_path(std::move(path)) {
    m_thread.setMaxThreadCount(1);
}

SqliteCheckpointer::~SqliteCheckpointer() {
    wait();
}

void SqliteCheckpointer::request() {
    if (m_pending.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    m_thread.start([this] {
        // Cleared before the copy starts, so a commit logged during the copy asks for another.
        m_pending.store(false, std::memory_order_release);
        copyLog();
    });
}

void SqliteCheckpointer::wait() {
    m_thread.waitForDone();
}

void SqliteCheckpointer::copyLog() const {
    sqlite3* db = nullptr;
    // Never creates the file: a database closed and moved aside meanwhile stays gone.
    int result = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result == SQLITE_OK) {
        // A connection comes to the log at its first read; before, a copy would do nothing.
        result = sqlite3_exec(db, "PRAGMA schema_version;", nullptr, nullptr, nullptr);
    }
    if (result == SQLITE_OK) {
        // A passive copy takes no lock that a writer or reader waits for; what readers still
        // use is copied by a later request.
        result =
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    if (result != SQLITE_OK && result != SQLITE_BUSY) {
        platform::log(QStringLiteral("SQLite Checkpoint Failed: %1: %2")
                          .arg(m_path, QString::fromUtf8(sqlite3_errstr(result))));
    }
    sqlite3_close(db);
}

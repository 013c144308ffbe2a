#include "shell/storage/SqliteCheckpointer.h"

#include <QFile>

#include <sqlite3.h>

#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Worker.h"

SqliteCheckpointer::SqliteCheckpointer(QString path) : m_path(std::move(path)) {
    m_thread.setMaxThreadCount(1);
    platform::Worker::joinAtQuit(&m_thread);
    // Never creates the file. A connection comes to the log at its first read; before, a copy
    // would do nothing.
    int result = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result == SQLITE_OK) {
        // Its close, at the end, leaves the log to the committing connection's clean end.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        result = sqlite3_exec(m_db, "PRAGMA schema_version;", nullptr, nullptr, nullptr);
    }
    if (result != SQLITE_OK) {
        platform::log(QStringLiteral("SQLite Checkpoint Failed: %1: %2")
                          .arg(m_path, QString::fromUtf8(sqlite3_errstr(result))));
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

SqliteCheckpointer::~SqliteCheckpointer() {
    wait();
    sqlite3_close(m_db);
}

void SqliteCheckpointer::request() {
    if (!m_db || m_pending.exchange(true, std::memory_order_acq_rel)) {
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
    // A passive copy takes no lock that a writer or reader waits for; what readers still use is
    // copied by a later request.
    const int result =
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (result != SQLITE_OK && result != SQLITE_BUSY) {
        platform::log(QStringLiteral("SQLite Checkpoint Failed: %1: %2")
                          .arg(m_path, QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
}

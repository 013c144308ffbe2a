// Copies a write-ahead-logged database's log back into the database file on a thread of its own,
// over a connection of its own, so the connection that commits (the main thread's) never waits
// for the file to reach the disk. Requests made while a copy is waiting to start are folded into
// it; one made while a copy runs starts another after it.
//
// Its connection stays open while it lives, which keeps the log's index in shared memory: the
// first connection to come to a logged file rebuilds the index by reading the whole log, so
// without it every reopen of the committing connection would. Owned by the committing
// connection, outliving its reopens of the same file.
#pragma once

#include <QString>
#include <QThreadPool>

#include <atomic>

struct sqlite3;

class SqliteCheckpointer {
public:
    // Opens its connection and reads the file once, on the calling thread.
    explicit SqliteCheckpointer(QString path);
    ~SqliteCheckpointer();  // waits for a running copy, then closes its connection
    SqliteCheckpointer(const SqliteCheckpointer&) = delete;
    SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

    // Asks for a copy of every commit logged so far. Any thread; cheap while one is pending.
    void request();
    // Blocks until every copy asked for before the call has run.
    void wait();

    QString path() const { return m_path; }

private:
    void copyLog() const;

    const QString m_path;
    sqlite3* m_db = nullptr;  // used by the copying thread once made; null when it cannot open
    std::atomic<bool> m_pending = false;
    QThreadPool m_thread;  // one thread, started by the first request
};

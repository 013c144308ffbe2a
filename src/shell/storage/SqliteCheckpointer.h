// Copies a write-ahead-logged database's log back into the database file on a thread of its own,
// over a connection of its own, so the connection that commits (the main thread's) never waits
// for the file to reach the disk. Requests made while a copy is waiting to start are folded into
// it; one made while a copy runs starts another after it. Owned by the committing connection,
// outliving its reopens of the same file.
#pragma once

#include <QString>
#include <QThreadPool>

#include <atomic>

class SqliteCheckpointer {
public:
    explicit SqliteCheckpointer(QString path);
    ~SqliteCheckpointer();  // waits for a running copy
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
    std::atomic<bool> m_pending = false;
    QThreadPool m_thread;  // one thread, started by the first request
};

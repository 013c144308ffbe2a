// Sends a range of an open file on a connected socket with sendfile(2): the bytes go from the
// page cache to the socket without being copied through this process. Non-blocking: when the
// socket is full it waits, with a write notifier of its own, until the socket takes more, and it
// gives the event loop a turn after every kBurstBytes so other connections of the thread are
// served meanwhile.
//
// The sender works on a duplicate of the socket's descriptor, so the socket's owner (a
// QTcpSocket) may close its own at any moment without the sender ever writing to a descriptor
// that has meanwhile been given to something else. The owner must have nothing of its own left to
// write when start() is called, and must write nothing until finished() or failed(). The file
// must stay open while the sender lives. One thread: the one it was made on.
#pragma once

#include <QObject>

class QSocketNotifier;

class D2DFileSender : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kBurstBytes = qint64(4) << 20;

    // `length` bytes of `file` from `offset`, onto `socket` (duplicated at once).
    D2DFileSender(qintptr socket, int file, qint64 offset, qint64 length,
                  QObject* parent = nullptr);
    ~D2DFileSender() override;

    void start();

signals:
    void progressed();  // some bytes went out
    void finished();    // every byte went out
    void failed();      // the socket broke, or the file ended early

private:
    void sendSome();

    qintptr m_socket;
    int m_file;
    qint64 m_offset;
    qint64 m_left;
    QSocketNotifier* m_writable;
};

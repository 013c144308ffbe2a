// Writes the answers of one connection onto its socket: the head (status, length, type, extra
// headers and whether the connection stays open), then the body: bytes, a cached file's shared
// bytes, or a file streamed from the page cache by a D2DFileSender. A HEAD request gets the head
// alone. One thread: the connection's.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>

#include <memory>

#include "platform/http/HttpResponse.h"

class QFile;
class QTcpSocket;
class D2DFileCache;
class D2DFileSender;

class D2DResponseWriter : public QObject {
    Q_OBJECT
public:
    // `socket` and `fileCache` outlive the writer.
    D2DResponseWriter(QTcpSocket* socket, D2DFileCache* fileCache, QObject* parent = nullptr);
    ~D2DResponseWriter() override;

    // Writes the answer. False when a file goes on streaming: streamed() follows once it is out.
    bool send(const platform::HttpResponse& response, bool withBody, bool keepAlive);
    // Whether a file is on its way; the socket's bytesWritten goes on with it (streamFile).
    bool isStreaming() const { return m_streamFile != nullptr; }
    void streamFile();

signals:
    // Bytes of a streamed file went out.
    void progressed();
    // The streamed file is out.
    void streamed();

private:
    void writeHead(int status, const QByteArray& contentType, qint64 length,
                   const QList<QPair<QByteArray, QByteArray>>& headers, bool keepAlive);

    QTcpSocket* m_socket;
    D2DFileCache* m_fileCache;
    std::unique_ptr<QFile> m_streamFile;  // a file on its way, not cached
    qint64 m_streamLeft = 0;
    std::unique_ptr<D2DFileSender> m_fileSender;
};

/*
 * Turns an HttpResponse into bytes on the connection's socket. send() writes the head into the
 * socket's buffer first, then the body bytes, the cache's bytes, or, for a file the cache does not
 * give, nothing yet. In that last case streamFile() waits until the buffer has drained, then a
 * D2DFileSender writes straight from the file's descriptor. While isStreaming() holds,
 * streamFile() is called again from the socket's bytesWritten.
 */
#include "d2d/server/D2DResponseWriter.h"

#include <QFile>
#include <QTcpSocket>

#include "d2d/server/D2DFileCache.h"
#include "d2d/server/D2DFileSender.h"

using platform::HttpResponse;

D2DResponseWriter::D2DResponseWriter(QTcpSocket* socket, D2DFileCache* fileCache, QObject* parent)
    : QObject(parent), m_socket(socket), m_fileCache(fileCache) {}

D2DResponseWriter::~D2DResponseWriter() = default;

// Content-Length is always written, 0 for a redirect, so a kept-alive peer knows where the next
// answer starts.
void D2DResponseWriter::writeHead(int status, const QByteArray& contentType, qint64 length,
                                  const QList<QPair<QByteArray, QByteArray>>& headers,
                                  bool keepAlive) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' +
                      HttpResponse::reasonPhrase(status) +
                      "\r\nContent-Length: " + QByteArray::number(length) + "\r\n";
    if (!contentType.isEmpty()) {
        head += "Content-Type: " + contentType + "\r\n";
    }
    for (const auto& [name, value] : headers) {
        head += name + ": " + value + "\r\n";
    }
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    m_socket->write(head);
}

bool D2DResponseWriter::send(const HttpResponse& response, bool withBody, bool keepAlive) {
    auto headers = response.extraHeaders;
    switch (response.kind) {
        case HttpResponse::Kind::Data:
            writeHead(response.status, response.contentType, response.data.size(), headers,
                      keepAlive);
            if (withBody) {
                m_socket->write(response.data);
            }
            break;
        case HttpResponse::Kind::Redirect:
            headers.append({"Location", response.location});
            writeHead(response.status, {}, 0, headers, keepAlive);
            break;
        case HttpResponse::Kind::File: {
            // The cache gives bytes only for readable files up to kMaxFileBytes; larger or
            // unreadable ones fall through to be opened and streamed.
            if (const auto cached = m_fileCache->contents(response.filePath)) {
                writeHead(200, HttpResponse::contentTypeForPath(response.filePath), cached->size(),
                          headers, keepAlive);
                if (withBody) {
                    m_socket->write(*cached);  // shared with the cache, not copied
                }
                break;
            }
            auto file = std::make_unique<QFile>(response.filePath);
            // A file that cannot be opened is answered as HttpResponse::none(), with the same body
            // and connection choice.
            if (!file->open(QIODevice::ReadOnly)) {
                return send(HttpResponse::none(), withBody, keepAlive);
            }
            const qint64 size = file->size();
            writeHead(200, HttpResponse::contentTypeForPath(response.filePath), size, headers,
                      keepAlive);
            // With no body, or for an empty file, the answer is complete after the head and send()
            // returns true.
            if (!withBody || size == 0) {
                break;
            }
            // Owned here until the sender finishes, since the sender reads from its descriptor.
            m_streamFile = std::move(file);
            m_streamLeft = size;
            streamFile();
            return false;
        }
        case HttpResponse::Kind::None:
        case HttpResponse::Kind::Status: {
            // A 404 gets an empty body and no Content-Type; any other status sends its reason
            // phrase as text/plain.
            const QByteArray text =
                response.status == 404 ? QByteArray() : HttpResponse::reasonPhrase(response.status);
            writeHead(response.status, text.isEmpty() ? QByteArray() : "text/plain", text.size(),
                      headers, keepAlive);
            if (withBody) {
                m_socket->write(text);
            }
            break;
        }
    }
    return true;
}

void D2DResponseWriter::streamFile() {
    // Called from send() and again from bytesWritten; it does nothing once a sender runs or no
    // file waits.
    if (m_fileSender || !m_streamFile) {
        return;
    }
    // The head goes first, out of the socket's own buffer; the file's bytes follow it straight
    // from the page cache.
    if (m_socket->bytesToWrite() > 0) {
        m_socket->flush();  // may come back here through bytesWritten
        // Checked again because flush may have run a nested streamFile() that already made the
        // sender; bytes still buffered mean a later bytesWritten returns here.
        if (m_fileSender || !m_streamFile || m_socket->bytesToWrite() > 0) {
            return;
        }
    }
    m_fileSender = std::make_unique<D2DFileSender>(m_socket->socketDescriptor(),
                                                   m_streamFile->handle(), 0, m_streamLeft);
    connect(m_fileSender.get(), &D2DFileSender::progressed, this, &D2DResponseWriter::progressed);
    // A failed send aborts the connection: the head promised more bytes than went out.
    connect(m_fileSender.get(), &D2DFileSender::failed, this, [this] { m_socket->abort(); });
    connect(m_fileSender.get(), &D2DFileSender::finished, this, [this] {
        // finished is emitted from inside the sender's own sendSome(), so it is released and
        // deleted later rather than destroyed during that call.
        m_fileSender.release()->deleteLater();
        m_streamFile.reset();
        emit streamed();
    });
    m_fileSender->start();
}

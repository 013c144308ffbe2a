/*
 * Serves a multipart body as one read-only device over three pieces: head bytes, a file, tail
 * bytes. Each read maps the device position onto those pieces in turn, so reading again from any
 * position, including after a seek back, yields the same bytes.
 */
#include "platform/http/FileFormBody.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

FileFormBody::FileFormBody(QByteArray head, std::unique_ptr<QFile> file, QByteArray tail,
                           QObject* parent)
    : QIODevice(parent),
      m_head(std::move(head)),
      m_file(std::move(file)),
      m_tail(std::move(tail)),
      m_fileSize(m_file->size()),
      m_size(m_head.size() + m_fileSize + m_tail.size()) {
    // Unbuffered: each piece is read when it is asked for, never ahead of it.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

FileFormBody::~FileFormBody() = default;

// Fills from each piece the position falls in until maxSize is reached; e.g. head 100, file 1000,
// position 50, maxSize 200 copies head bytes 50 to 99, then file bytes 0 to 149.
qint64 FileFormBody::readData(char* data, qint64 maxSize) {
    qint64 at = pos();
    qint64 done = 0;
    const auto copy = [&](const QByteArray& bytes, qint64 from) {
        const qint64 n = std::min(maxSize - done, qint64(bytes.size()) - from);
        std::memcpy(data + done, bytes.constData() + from, size_t(n));
        done += n;
        at += n;
    };
    if (at < m_head.size()) {
        copy(m_head, at);
    }
    const qint64 fileEnd = m_head.size() + m_fileSize;
    if (done < maxSize && at < fileEnd) {
        const qint64 from = at - m_head.size();
        // Seeks only when the file's own position disagrees with the body's, as after the device
        // was moved back.
        if (m_file->pos() != from && !m_file->seek(from)) {
            return -1;
        }
        const qint64 n = m_file->read(data + done, std::min(maxSize - done, fileEnd - at));
        if (n <= 0) {
            return -1;  // the file ended short of its size, or cannot be read
        }
        done += n;
        at += n;
    }
    if (done < maxSize && at >= fileEnd && at < m_size) {
        copy(m_tail, at - fileEnd);
    }
    return done;
}

qint64 FileFormBody::writeData(const char*, qint64) {
    return -1;
}

}  // namespace platform

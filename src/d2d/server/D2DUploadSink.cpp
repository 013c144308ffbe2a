/*
 * Takes in the body of one upload. open makes a prefixed QTemporaryFile in the folder, plus a
 * multipart reader whose callback passes each part's bytes to the JPEG check (for peer pictures)
 * and then to the file. write grows the budget room before it gives a chunk to the reader, and
 * reports 507 or 415. finish returns the part's file name only when the whole body arrived and was
 * written. keepAs then moves the file into place through the reservation, or release hands it on.
 */
#include "d2d/server/D2DUploadSink.h"

#include <QDir>
#include <QTemporaryFile>

#include "d2d/server/D2DMultipartReader.h"
#include "platform/core/Log.h"
#include "shell/image/JpegHeaderCheck.h"

D2DUploadSink::D2DUploadSink() = default;

D2DUploadSink::~D2DUploadSink() {
    // The reader goes first, since its callback uses this sink's file and check.
    m_multipart.reset();
    if (m_peerUploads) {
        m_peerUploads->fetch_sub(1);
    }
    m_room.reset();  // gives the room back before the file goes, for whoever waits on it
    m_file.reset();  // removes the temporary file
}

void D2DUploadSink::holdPeerSlot(std::shared_ptr<std::atomic<int>> uploads) {
    m_peerUploads = std::move(uploads);
}

void D2DUploadSink::holdPeerRoom(D2DUploadBudget::Reservation room) {
    m_room = std::move(room);
    m_pictureCheck = std::make_unique<JpegHeaderCheck>();
}

void D2DUploadSink::open(const QString& folder) {
    // Every upload writes a file of its own; a peer's picture takes its name only once whole.
    if (!QDir().mkpath(folder)) {
        platform::log(QStringLiteral("Error: cannot create the folder %1").arg(folder));
        // The file and reader are still made; the failure shows only as an empty result from
        // finish.
        m_failed = true;
    }
    m_file = std::make_unique<QTemporaryFile>(folder + QLatin1Char('/') +
                                              QLatin1String(D2DUploadBudget::kPartialFilePrefix) +
                                              QStringLiteral("XXXXXX"));
    if (!m_file->open()) {
        m_failed = true;
    }
    m_multipart = std::make_unique<D2DMultipartReader>([this](const char* data, qsizetype size) {
        if (m_pictureCheck &&
            m_pictureCheck->append(data, size) == JpegHeaderCheck::Verdict::Refused) {
            return false;  // not a picture: nothing more of it is written
        }
        if (m_failed || m_file->write(data, size) != size) {
            m_failed = true;
            return false;
        }
        return true;
    });
}

int D2DUploadSink::write(const QByteArray& chunk) {
    if (!m_multipart) {
        return 0;
    }
    // The room grows by the whole chunk before the reader sees any of it, so a refused chunk
    // writes nothing; a sink with no room skips this.
    if (m_room && !m_room->grow(chunk.size())) {
        return 507;
    }
    // The result is ignored: a failed write shows in finish through m_failed, and a non-picture
    // shows through the verdict below.
    static_cast<void>(m_multipart->processDataChunk(chunk));
    const bool refused =
        m_pictureCheck && m_pictureCheck->verdict() == JpegHeaderCheck::Verdict::Refused;
    return refused ? 415 : 0;
}

QByteArray D2DUploadSink::finish() {
    const bool complete =
        m_multipart && m_multipart->isComplete() && !m_failed && m_file && m_file->flush();
    const QList<QByteArray> lines =
        m_multipart ? m_multipart->partHeaderLines() : QList<QByteArray>();
    m_multipart.reset();
    // The file name is read from the part's second header line; fewer than two lines give no name.
    if (!complete || lines.size() < 2) {
        return {};
    }
    return D2DMultipartReader::fileNameOfContentDisposition(lines.at(1));
}

int D2DUploadSink::refusalOfPeerPicture() {
    // An empty file is refused with 400 before the JPEG check is asked; m_pictureCheck exists only
    // after holdPeerRoom.
    if (m_file->size() == 0) {
        return 400;
    }
    return m_pictureCheck->finish() == JpegHeaderCheck::Verdict::Accepted ? 0 : 415;
}

std::error_code D2DUploadSink::keepAs(const QString& target) {
    m_file->close();
    const std::error_code error = m_room->keepAs(m_file->fileName(), target);
    if (!error) {
        // Auto-removal is turned off only after a successful rename; after a failure the
        // destructor still removes the temporary file.
        m_file->setAutoRemove(false);
    }
    return error;
}

QString D2DUploadSink::release() {
    m_file->close();
    // With auto-removal off, the file outlives the sink and the caller becomes its owner.
    m_file->setAutoRemove(false);
    return m_file->fileName();
}

// Where the body of one upload goes: a temporary file of its own in the upload folder, written
// by a multipart reader as the body streams in. A peer's picture also holds its connection slot
// among the peers' uploads and its room in the upload budget, which grows by each piece before it
// is written, and is checked to be a JPEG from its first bytes on; nothing more of it is written
// once it is known not to be one, or once the budget has no room for it.
//
// Destroying the sink gives back the slot and the room, then removes the file (unless it was
// kept or handed on). One thread: the connection's.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <system_error>

#include "d2d/server/D2DUploadBudget.h"

class D2DMultipartReader;
class JpegHeaderCheck;
class QTemporaryFile;

class D2DUploadSink {
public:
    D2DUploadSink();
    ~D2DUploadSink();
    D2DUploadSink(const D2DUploadSink&) = delete;
    D2DUploadSink& operator=(const D2DUploadSink&) = delete;

    // A peer's picture: its slot (given back on destruction), its room, and the JPEG check.
    void holdPeerSlot(std::shared_ptr<std::atomic<int>> uploads);
    void holdPeerRoom(D2DUploadBudget::Reservation room);

    // Makes the folder and the temporary file the body goes to; a failure shows in finish().
    void open(const QString& folder);
    // Feeds a chunk of the body. The status refusing the upload (415: not a picture, 507: no
    // room left for it), or 0 while it may go on.
    [[nodiscard]] int write(const QByteArray& chunk);

    // The file name the multipart part names, once the whole body was written; empty when it
    // was cut short, could not be written, or names no file.
    QByteArray finish();
    // The status refusing a peer's complete picture (empty, or not a JPEG of at most 64 MP); 0
    // when it may be kept.
    [[nodiscard]] int refusalOfPeerPicture();
    // A peer's picture takes its name inside its room.
    [[nodiscard]] std::error_code keepAs(const QString& target);
    // Hands the file on to whoever files it (and removes it): its path.
    QString release();

private:
    std::shared_ptr<std::atomic<int>> m_peerUploads;
    std::optional<D2DUploadBudget::Reservation> m_room;
    std::unique_ptr<JpegHeaderCheck> m_pictureCheck;
    std::unique_ptr<QTemporaryFile> m_file;
    std::unique_ptr<D2DMultipartReader> m_multipart;
    bool m_failed = false;
};

// Turns the bytes a remote framebuffer (VNC) client sends into decoded messages, handshake
// included. The bytes are untrusted: every length is checked against a limit, the buffer never
// holds more than one message plus what was appended since the last call to next(), and clipboard
// text of any length is skipped as it arrives instead of being collected (text longer than
// kMaxCutTextBytes is reported, so the server can say it dropped it). The first malformed byte
// makes the stream fail for good with a message that says why.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

#include "platform/remote/RfbProtocol.h"

namespace platform {

class RfbClientMessageParser {
public:
    static constexpr int kMaxEncodings = 256;
    static constexpr quint32 kMaxCutTextBytes = 1u << 20;

    void append(QByteArrayView bytes);
    // The next complete message, or nullopt when more bytes are needed or the stream failed.
    [[nodiscard]] std::optional<rfb::ClientMessage> next();

    bool failed() const { return m_stage == Stage::Failed; }
    QString error() const { return m_error; }
    // Bytes appended but not yet turned into messages.
    qsizetype bufferedBytes() const { return m_buffer.size() - m_offset; }

private:
    enum class Stage { Version, SecurityChoice, ClientInit, Messages, Failed };

    std::optional<rfb::ClientMessage> parseVersion();
    std::optional<rfb::ClientMessage> parseMessage();
    std::optional<rfb::ClientMessage> parseFixedMessage();
    std::optional<rfb::ClientMessage> fail(const QString& error);
    const uchar* peek(qsizetype size) const;
    void consume(qsizetype size);
    void skipPending();

    Stage m_stage = Stage::Version;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    quint32 m_skip = 0;  // clipboard bytes still to drop
    QString m_error;
};

}  // namespace platform

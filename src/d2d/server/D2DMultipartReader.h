// Reads a "multipart/form-data" request body with one file part as it streams in, chunk by
// chunk, and hands the part's content to a sink: the bytes between the blank line that ends the
// part header and the line break before the next delimiter ("--" and the boundary of the body's
// first line). A delimiter split across chunks is found all the same; what follows it (the
// closing "--", other parts, the epilogue) is never written.
//
// The part header may span chunks but is bounded (kMaxHeaderBytes, kMaxHeaderLines); a body
// whose first line is not a boundary line, or whose header passes the bounds, is malformed and
// nothing is written. Any thread; pure (no I/O beyond the sink).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>

class D2DMultipartReader {
public:
    static constexpr int kMaxHeaderBytes = 16384;
    static constexpr int kMaxHeaderLines = 16;
    static constexpr int kMaxBoundaryLength = 200;

    // Writes content bytes; false stops the reader (a write failed).
    using Sink = std::function<bool(const char* data, qsizetype size)>;

    explicit D2DMultipartReader(Sink sink);

    // Takes the next chunk of the body. False once the body is malformed or the sink failed.
    bool processDataChunk(const QByteArray& chunk);
    // The part header has been read and content is being written.
    bool postHeaderOK() const { return m_state == State::Content || m_state == State::Finished; }
    // The boundary line and the part's header lines, in order.
    const QList<QByteArray>& partHeaderLines() const { return m_lines; }
    // The delimiter after the content was found: the content is complete.
    bool isComplete() const { return m_state == State::Finished; }
    bool hasFailed() const { return m_state == State::Failed; }

    // The file name of a Content-Disposition line: the text after its last "; filename=",
    // between double quotes, without anything up to its last backslash. Empty when the line has
    // no quoted value.
    static QByteArray fileNameOfContentDisposition(const QByteArray& line);

private:
    enum class State { Header, Content, Finished, Failed };

    bool readHeader();
    bool readContent(QByteArrayView chunk);
    // Content with nothing held back before it.
    bool readJoined(QByteArrayView bytes);
    bool writeContent(QByteArrayView bytes);
    bool finishContent(QByteArrayView content);
    // Where `needle` first occurs in `bytes`; -1 when nowhere.
    static qsizetype indexOf(QByteArrayView bytes, QByteArrayView needle);
    // How many bytes at the end of `bytes` could be the start of a delimiter cut by its end.
    qsizetype delimiterStartAtEnd(QByteArrayView bytes) const;

    Sink m_sink;
    State m_state = State::Header;
    QByteArray m_pending;
    QList<QByteArray> m_lines;
    QByteArray m_delimiter;  // "\r\n--" + boundary
    qsizetype m_headerBytes = 0;
};

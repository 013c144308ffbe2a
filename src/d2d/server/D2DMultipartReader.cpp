#include "d2d/server/D2DMultipartReader.h"

#include <utility>

D2DMultipartReader::D2DMultipartReader(Sink sink) : m_sink(std::move(sink)) {}

bool D2DMultipartReader::processDataChunk(const QByteArray& chunk) {
    switch (m_state) {
        case State::Failed:
            return false;
        case State::Finished:
            return true;  // the epilogue and any further parts are ignored
        case State::Header:
            m_pending.append(chunk);
            return readHeader();
        case State::Content:
            return readContent(chunk);
    }
    return false;
}

bool D2DMultipartReader::readHeader() {
    // The bounds count the header's own bytes, so a body fails the same way however it is cut.
    const auto fail = [this] {
        m_state = State::Failed;
        m_pending.clear();
        return false;
    };
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = m_pending.indexOf("\r\n", start);
        if (end < 0) {
            break;
        }
        const QByteArray line = m_pending.mid(start, end - start);
        start = end + 2;
        m_headerBytes += line.size() + 2;
        if (m_headerBytes > kMaxHeaderBytes) {
            return fail();
        }
        if (m_lines.isEmpty()) {
            const QByteArray boundary = line.mid(2);
            if (!line.startsWith("--") || boundary.isEmpty() ||
                boundary.size() > kMaxBoundaryLength) {
                return fail();
            }
            m_delimiter = "\r\n--" + boundary;
            m_lines.append(line);
            continue;
        }
        if (line.isEmpty()) {
            const QByteArray rest = m_pending.mid(start);
            m_pending.clear();
            m_state = State::Content;
            return readContent(rest);
        }
        if (m_lines.size() > kMaxHeaderLines) {
            return fail();
        }
        m_lines.append(line);
    }
    m_pending.remove(0, start);
    // A CR at the end may be half of the next line break.
    const qsizetype partial = m_pending.endsWith('\r') ? m_pending.size() - 1 : m_pending.size();
    if (m_headerBytes + partial > kMaxHeaderBytes) {
        return fail();
    }
    return true;
}

bool D2DMultipartReader::readContent(QByteArrayView chunk) {
    // Between chunks only what could be the start of a delimiter is held back (m_pending, fewer
    // bytes than the delimiter); the rest of a chunk goes to the sink without being copied.
    const qsizetype held = m_delimiter.size() - 1;
    if (chunk.size() < m_delimiter.size()) {
        m_pending.append(chunk);
        return readPending();
    }
    // A delimiter that starts in what was held back ends within the chunk's first bytes.
    QByteArray joint = m_pending;
    joint.append(chunk.first(held));
    if (const qsizetype found = joint.indexOf(m_delimiter);
        found >= 0 && found < m_pending.size()) {
        return finishContent(QByteArrayView(m_pending).first(found), {});
    }
    if (const qsizetype found = chunk.indexOf(m_delimiter); found >= 0) {
        return finishContent(m_pending, chunk.first(found));
    }
    if (!writeContent(m_pending) || !writeContent(chunk.first(chunk.size() - held))) {
        return false;
    }
    m_pending = chunk.last(held).toByteArray();
    return true;
}

bool D2DMultipartReader::readPending() {
    if (const qsizetype found = m_pending.indexOf(m_delimiter); found >= 0) {
        return finishContent(QByteArrayView(m_pending).first(found), {});
    }
    // Keep back what could be the start of a delimiter cut by the chunk's end.
    const qsizetype keep = std::min<qsizetype>(m_pending.size(), m_delimiter.size() - 1);
    const qsizetype write = m_pending.size() - keep;
    if (write > 0) {
        if (!writeContent(QByteArrayView(m_pending).first(write))) {
            return false;
        }
        m_pending.remove(0, write);
    }
    return true;
}

bool D2DMultipartReader::writeContent(QByteArrayView bytes) {
    // An empty part (the delimiter at the very start) never reaches the sink.
    if (bytes.isEmpty() || m_sink(bytes.data(), bytes.size())) {
        return true;
    }
    m_state = State::Failed;
    m_pending.clear();
    return false;
}

bool D2DMultipartReader::finishContent(QByteArrayView first, QByteArrayView second) {
    if (!writeContent(first) || !writeContent(second)) {
        return false;
    }
    m_pending.clear();
    m_state = State::Finished;
    return true;
}

QByteArray D2DMultipartReader::fileNameOfContentDisposition(const QByteArray& line) {
    const qsizetype key = line.lastIndexOf("; filename=");
    if (key < 0) {
        return {};
    }
    const qsizetype open = line.indexOf('"', key);
    const qsizetype close = open < 0 ? -1 : line.indexOf('"', open + 1);
    if (close < 0) {
        return {};
    }
    QByteArray name = line.mid(open + 1, close - open - 1);
    const qsizetype backslash = name.lastIndexOf('\\');
    if (backslash >= 0) {
        name = name.mid(backslash + 1);
    }
    return name;
}

#include "d2d/server/D2DMultipartReader.h"

#include <algorithm>
#include <cstring>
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
    // Between chunks only an end that starts like the delimiter is held back (m_pending, fewer
    // bytes than the delimiter); seldom anything, and then the next chunk is read behind it.
    if (m_pending.isEmpty()) {
        return readJoined(chunk);
    }
    const QByteArray joint = std::exchange(m_pending, {}).append(chunk);
    return readJoined(joint);
}

bool D2DMultipartReader::readJoined(QByteArrayView bytes) {
    if (const qsizetype found = indexOf(bytes, m_delimiter); found >= 0) {
        return finishContent(bytes.first(found));
    }
    const qsizetype held = delimiterStartAtEnd(bytes);
    if (!writeContent(bytes.first(bytes.size() - held))) {
        return false;
    }
    m_pending = bytes.last(held).toByteArray();
    return true;
}

qsizetype D2DMultipartReader::indexOf(QByteArrayView bytes, QByteArrayView needle) {
    // The needle's first byte found by memchr, then the rest compared: content is mostly
    // picture bytes, where a CR (the delimiter's first byte) comes about once in 256.
    const char* const end = bytes.data() + bytes.size();
    const char* at = bytes.data();
    while (end - at >= needle.size()) {
        at = static_cast<const char*>(
            ::memchr(at, needle.front(), size_t(end - at - needle.size() + 1)));
        if (!at) {
            return -1;
        }
        // Its second byte (an LF) looked at first: most CRs in a picture are not followed by one.
        if ((needle.size() == 1 || at[1] == needle[1]) &&
            ::memcmp(at + 1, needle.data() + 1, size_t(needle.size() - 1)) == 0) {
            return at - bytes.data();
        }
        ++at;
    }
    return -1;
}

qsizetype D2DMultipartReader::delimiterStartAtEnd(QByteArrayView bytes) const {
    if (bytes.isEmpty()) {
        return 0;  // and its data may be null, which memchr is not given
    }
    const QByteArrayView delimiter(m_delimiter);
    const char* const end = bytes.data() + bytes.size();
    const char* at = end - std::min(bytes.size(), delimiter.size() - 1);
    // The delimiter starts with a line break: only its CR can begin what is held back.
    while ((at = static_cast<const char*>(::memchr(at, delimiter.front(), size_t(end - at))))) {
        if (delimiter.startsWith(QByteArrayView(at, end - at))) {
            return end - at;
        }
        ++at;
    }
    return 0;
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

bool D2DMultipartReader::finishContent(QByteArrayView content) {
    if (!writeContent(content)) {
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

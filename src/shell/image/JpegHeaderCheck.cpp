#include "shell/image/JpegHeaderCheck.h"

#include <algorithm>

namespace {

constexpr uchar kMarkerPrefix = 0xFF;
constexpr uchar kStartOfImage = 0xD8;

bool isFrameMarker(uchar code) {
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Markers without a length: TEM and the restarts.
bool standsAlone(uchar code) {
    return code == 0x01 || (code >= 0xD0 && code <= 0xD7);
}

// Before the frame header neither image data, an end, another start nor a stuffed zero may come.
bool endsTheHeaderEarly(uchar code) {
    return code == 0xDA || code == 0xD9 || code == kStartOfImage || code == 0x00;
}

int bigEndian16(const uchar* bytes) {
    return (int(bytes[0]) << 8) | bytes[1];
}

}  // namespace

JpegHeaderCheck::Verdict JpegHeaderCheck::append(const char* data, qsizetype size) {
    const auto* bytes = reinterpret_cast<const uchar*>(data);
    qsizetype at = 0;
    while (at < size && m_verdict == Verdict::Undecided) {
        if (m_state == State::Skip) {
            const qint64 passed = std::min<qint64>(m_skipLeft, size - at);
            m_skipLeft -= passed;
            at += passed;
            if (m_skipLeft == 0) {
                m_state = State::Marker;
            }
            continue;
        }
        step(bytes[at++]);
    }
    return m_verdict;
}

JpegHeaderCheck::Verdict JpegHeaderCheck::finish() {
    if (m_verdict == Verdict::Undecided) {
        refuse();
    }
    return m_verdict;
}

void JpegHeaderCheck::step(uchar byte) {
    switch (m_state) {
        case State::Start:
            if (byte != (m_fieldBytes == 0 ? kMarkerPrefix : kStartOfImage)) {
                refuse();
            } else if (++m_fieldBytes == 2) {
                m_fieldBytes = 0;
                m_state = State::Marker;
            }
            return;
        case State::Marker:
            if (byte != kMarkerPrefix) {
                refuse();  // no entropy-coded data comes before the frame: this is not a segment
            } else {
                m_state = State::Code;
            }
            return;
        case State::Code:
            if (byte == kMarkerPrefix) {
                return;  // fill byte
            }
            if (endsTheHeaderEarly(byte)) {
                refuse();
            } else if (standsAlone(byte)) {
                m_state = State::Marker;
            } else {
                m_code = byte;
                m_fieldBytes = 0;
                m_state = State::Length;
            }
            return;
        case State::Length: {
            m_field[m_fieldBytes++] = byte;
            if (m_fieldBytes < 2) {
                return;
            }
            const int length = bigEndian16(m_field);
            m_fieldBytes = 0;
            if (isFrameMarker(m_code)) {
                // Precision, height, width and the component count at the least.
                if (length < 8) {
                    refuse();
                }
                m_state = State::Frame;
            } else if (length < 2) {
                refuse();
            } else {
                m_skipLeft = length - 2;
                m_state = m_skipLeft == 0 ? State::Marker : State::Skip;
            }
            return;
        }
        case State::Frame: {
            m_field[m_fieldBytes++] = byte;
            if (m_fieldBytes < 5) {
                return;
            }
            const int height = bigEndian16(m_field + 1);
            const int width = bigEndian16(m_field + 3);
            m_frameSize = QSize(width, height);
            // A height of 0 would be declared later in the data: the size is not known here.
            if (width == 0 || height == 0 || qint64(width) * height > m_maxPixels) {
                refuse();
                return;
            }
            m_verdict = Verdict::Accepted;
            return;
        }
        case State::Skip:
            return;  // passed over in bulk by append()
    }
}

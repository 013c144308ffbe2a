// Decides from a file's first bytes, as they arrive, whether it is a JPEG whose frame header
// declares a picture of at most a given number of pixels, without decoding anything: it walks the
// segments before the frame header (SOF) by their lengths and reads the frame's size there. What
// follows the frame header is never looked at, so a file can be judged while it is still being
// received. Bytes may come cut anywhere; the verdict does not depend on the cuts.
//
//     JpegHeaderCheck check;
//     for (const QByteArray& piece : pieces) {
//         if (check.append(piece) == JpegHeaderCheck::Verdict::Refused) break;
//     }
//     const bool picture = check.finish() == JpegHeaderCheck::Verdict::Accepted;
//
// Any thread; one object per file; keeps a few bytes of state.
#pragma once

#include <QByteArray>
#include <QSize>

class JpegHeaderCheck {
public:
    // 64 megapixels, counted in binary like the decoder's cap, so a camera's "64 MP" frame passes.
    static constexpr qint64 kMaxPixels = qint64(64) << 20;

    enum class Verdict { Undecided, Accepted, Refused };

    explicit JpegHeaderCheck(qint64 maxPixels = kMaxPixels) : m_maxPixels(maxPixels) {}

    // Takes the next bytes of the file; once decided, further bytes change nothing.
    Verdict append(const char* data, qsizetype size);
    Verdict append(const QByteArray& bytes) { return append(bytes.constData(), bytes.size()); }
    // The file ended: one that never reached its frame header is refused.
    Verdict finish();

    Verdict verdict() const { return m_verdict; }
    // The picture's size as the frame header declares it; empty until that header was read.
    QSize frameSize() const { return m_frameSize; }

private:
    enum class State { Start, Marker, Code, Length, Skip, Frame };

    void step(uchar byte);
    void refuse() { m_verdict = Verdict::Refused; }

    qint64 m_maxPixels;
    Verdict m_verdict = Verdict::Undecided;
    State m_state = State::Start;
    uchar m_code = 0;       // the marker whose segment is being read
    uchar m_field[5] = {};  // the length, or the frame header's precision, height and width
    int m_fieldBytes = 0;   // of m_field read so far
    qint64 m_skipLeft = 0;  // bytes of the current segment still to pass over
    QSize m_frameSize;
};

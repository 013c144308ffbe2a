// PngPixelStream: a PNG as platform::OutsidePicture hands it to the PNG decoder, its pixel data
// unpacked once, here, and counted as it unpacks.
//
// The decoder reads a sequential device: the chunks before the pixel data as they came; then the
// pixel data, unpacked from its IDAT chunks piece by piece as the decoder asks for more, and given
// to it again as stored (unpacked) deflate blocks in IDAT chunks of its own, so that the decoder's
// own unpacking is a copy; then the chunks after it. Unpacking stops, and the device answers a
// read error (which fails the decode), at the first byte past what the header declares, on
// damaged data (a broken zlib stream, a wrong checksum, a stream cut short) and on an IDAT chunk
// whose CRC is wrong. So a bomb of packed zeros costs no more than its declared size, and a
// picture's pixel data is unpacked once instead of once to count it and once to decode it.
// What the decoder is given never holds more than one piece (64 KiB) of pixel data.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <zlib.h>

#include <memory>

namespace platform {

class PngPixelStream : public QIODevice {
public:
    // `png`: a whole PNG (signature, chunks, IEND last) whose pixel data unpacks to `declared`
    // bytes, opened for reading. Null when its IDAT chunks are not one run or one of them has a
    // wrong CRC.
    [[nodiscard]] static std::unique_ptr<PngPixelStream> open(const QByteArray& png,
                                                              quint64 declared);
    ~PngPixelStream() override;

    bool isSequential() const override { return true; }
    // Whether the pixel data was refused (the decoder then saw a read error).
    [[nodiscard]] bool refused() const { return m_refused; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    PngPixelStream(QByteArray head, QByteArray packed, QByteArray tail, quint64 declared);
    // Puts the next piece into m_pending; false when there is none or the data was refused.
    bool refill();
    void refuse();

    enum class Stage { Head, Pixels, Tail, Over };
    Stage m_stage = Stage::Head;
    QByteArray m_head;
    QByteArray m_packed;
    QByteArray m_tail;
    quint64 m_declared;
    quint64 m_unpacked = 0;
    z_stream m_stream{};
    bool m_streamOpen = false;
    uLong m_adler = 1;  // adler32's start
    bool m_first = true;
    bool m_refused = false;
    QByteArray m_pending;
    qsizetype m_pendingAt = 0;
};

}  // namespace platform

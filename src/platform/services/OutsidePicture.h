// OutsidePicture: decodes a picture that came from another host (a map tile, a pack's thumbnail)
// into its pixels and nothing else, so that what is kept of it is what its size says.
//
// Only PNG and JPEG are decoded, the format told by the first bytes (the signature) and handed to
// the reader with its content detection off: whatever else the bytes are (an icon holding a PNG,
// GIF, BMP, ...) is refused before any decoder sees them. Each is walked before it is decoded:
// - a PNG may carry any number of compressed text chunks (zTXt, iTXt), each unpacking to
//   megabytes, and a compressed colour profile (iCCP); the decoder would unpack them all however
//   small the picture. So it is decoded from the chunks its pixels need alone (IHDR, PLTE, tRNS,
//   gAMA, cHRM, sRGB, IDAT, IEND), and refused when its other chunks hold more than
//   kMaxAncillaryBytes;
// - a JPEG is refused when its APPn and COM segments hold more than kMaxAncillaryBytes, when it
//   has more than kMaxJpegScans scans (each scan of a progressive picture is another pass over all
//   its pixels), or when it holds a segment a baseline, extended or progressive picture has not.
// Either is refused when it is cut off before its end.
//
// The declared size is read by the walk from the header, before a pixel is decoded, and the
// decoded picture must have that size: that bounds what decoding allocates. (Qt's allocation
// limit is one setting for every reader of the process, so it is left alone here.)
//
// Decoding never runs on the main thread: decode() refuses there, and decodeOnWorker() runs it on
// a pool shared by every reader of outside pictures, kMaxDecodesAtOnce at a time.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>
#include <optional>

class QObject;
class QThreadPool;

namespace platform {

class OutsidePicture {
public:
    // What a PNG or JPEG may carry besides its pixels (each chunk or segment whole: a PNG chunk's
    // length, type and CRC, a JPEG segment's marker and length): a few small colour chunks, a
    // JFIF header or a line of text pass, anything packed with more does not.
    static constexpr qint64 kMaxAncillaryBytes = 8 * 1024;
    // libjpeg's progressive script has 10 scans for a colour picture (6 for grey), and encoders
    // that search for smaller files stay under 20; 32 leave room for those, while a picture with
    // thousands of empty scans has its decoder pass over every pixel thousands of times.
    static constexpr int kMaxJpegScans = 32;
    static constexpr int kMaxDecodesAtOnce = 2;

    enum class Format { Png, Jpeg };
    // What the walk found: the format, the size the header declares, and the bytes the decoder
    // is given (a PNG's pixel chunks; a JPEG up to its end).
    struct Walked {
        Format format;
        QSize declared;
        QByteArray pixels;
    };

    using SizeRule = std::function<bool(const QSize& declared)>;
    using Job = std::function<QImage()>;
    using Done = std::function<void(const QImage& image)>;

    // The picture in `bytes`; a null image when it is neither a PNG nor a JPEG, is refused by the
    // walk, declares a size `accepts` refuses, does not decode to that size, or when called on the
    // main thread. Any other thread.
    [[nodiscard]] static QImage decode(const QByteArray& bytes, const SizeRule& accepts);
    // Runs `job` (a decode()) on the shared pool, then `done` with its result on the main thread,
    // unless `context` is gone by then. Main thread.
    static void decodeOnWorker(QObject* context, Job job, Done done);

    // The walk alone: std::nullopt when `bytes` are refused as above. Any thread.
    [[nodiscard]] static std::optional<Walked> walk(const QByteArray& bytes);
    // The PNG in `bytes` with only the chunks its pixels need; std::nullopt when it is not a
    // whole PNG (from its IHDR up to its IEND), holds a critical chunk no decoder knows, or
    // carries more than kMaxAncillaryBytes of other chunks.
    [[nodiscard]] static std::optional<QByteArray> pngPixelChunks(const QByteArray& bytes);

    // The pool decodeOnWorker runs on (joined at quit). Main thread, on first use.
    static QThreadPool& decoders();
};

}  // namespace platform

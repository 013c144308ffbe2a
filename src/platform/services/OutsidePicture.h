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
//   kMaxAncillaryBytes, or when its pixel data unpacks past what its header declares (the decoder
//   would unpack a bomb of packed zeros to its end before it warns). A decode unpacks the pixel
//   data once, counted as the decoder reads it (PngPixelStream), and refuses it when damaged
//   (a wrong CRC or checksum, a broken or cut-off stream); walk() unpacks it to count it;
// - a JPEG is refused when its APPn and COM segments hold more than kMaxAncillaryBytes, when it
//   has more than kMaxJpegScans scans (each scan of a progressive picture is another pass over all
//   its pixels), or when it holds a segment a baseline, extended or progressive picture has not.
// Either is refused when it is cut off before its end. A Photo (see Kind) is spared the bound on
// what is read as it stands.
//
// The declared size is read by the walk from the header, before a pixel is decoded, and the
// decoded picture must have that size (or the size it is asked to be scaled to as it is decoded):
// that bounds what decoding allocates. (Qt's allocation
// limit is one setting for every reader of the process, so it is left alone here.)
//
// Decoding never runs on the main thread (platform::isMainThread, so neither before the application
// object is made nor after it has gone): decode() refuses there, and decodeOnWorker() and
// decodeFile() run it on a pool shared by every reader of outside pictures; across the application
// at most kMaxDecodesAtOnce decode at a time, whatever thread asks.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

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

    // What the picture is taken for. A Graphic (a tile, a thumbnail) carries at most
    // kMaxAncillaryBytes besides its pixels. A Photo (received from a peer, uploaded from a
    // browser) may carry a camera's EXIF, colour profile and preview beyond that: a JPEG's
    // segments and a PNG's plain chunks are read as they stand, so they cost what their bytes
    // cost; only a PNG's packed chunks (zTXt, iTXt, iCCP), which unpack a thousandfold, stay
    // within kMaxAncillaryBytes. A Photo is decoded upright (its orientation tag applied).
    // Everything else holds for both.
    enum class Kind { Graphic, Photo };
    enum class Format { Png, Jpeg };
    // What the walk found: the format, the size the header declares, and the bytes the decoder
    // is given (a PNG's pixel chunks; a JPEG up to its end).
    struct Walked {
        Format format;
        QSize declared;
        QByteArray pixels;
    };

    // A picture decoded to fit a box: scaled down to it (its aspect kept) when larger, never up;
    // fullSize is the upright size it has at full resolution. Null image when refused, or when
    // the application quit before the decode was over (cutShort: nothing was wrong with it).
    struct Fitted {
        QImage image;
        QSize fullSize;
        bool cutShort = false;
    };

    using SizeRule = std::function<bool(const QSize& declared)>;
    using Job = std::function<QImage()>;
    using Done = std::function<void(const QImage& image)>;

    // The picture in `bytes`; a null image when it is neither a PNG nor a JPEG, is refused by the
    // walk, declares a size `accepts` refuses, does not decode to that size, or when called on the
    // main thread. Any other thread.
    [[nodiscard]] static QImage decode(const QByteArray& bytes, const SizeRule& accepts,
                                       Kind kind = Kind::Graphic);
    // The picture in the file at `path` (a regular file of at most `maxFileBytes`), decoded as
    // decode() decodes. On the main thread the decode runs on the shared pool while the main
    // thread waits with its run loop turning (timers and queued calls are served, input is held
    // back until it is over), so the main thread answers however long a hostile picture takes; a
    // wait cut short by quitting gives a null image. Any thread.
    [[nodiscard]] static QImage decodeFile(const QString& path, const SizeRule& accepts,
                                           qint64 maxFileBytes, Kind kind = Kind::Graphic);
    // As decode() and decodeFile(), the picture decoded no larger than `box` (an empty box: at
    // full size): the reader scales as it decodes, so what is allocated is what the box holds.
    [[nodiscard]] static Fitted decodeToFit(const QByteArray& bytes, const SizeRule& accepts,
                                            const QSize& box, Kind kind = Kind::Graphic);
    [[nodiscard]] static Fitted decodeFileToFit(QString path, const SizeRule& accepts,
                                                qint64 maxFileBytes, const QSize& box,
                                                Kind kind = Kind::Graphic);
    // Runs `job` (a decode()) on the shared pool, then `done` with its result on the main thread,
    // unless `context` is gone by then. A job whose context went while it waited for a worker is
    // dropped before it runs (a closed screen's thumbnails take no worker from the ones still
    // shown). Main thread.
    static void decodeOnWorker(QObject* context, Job job, Done done);
    // The same for work that makes something of outside pictures (a received photo's renditions):
    // `job` on the shared pool, unless `asker` (never null) is gone when a worker takes it up;
    // then `done` on the main thread, unless `asker` is gone by then. Main thread.
    static void runOnWorker(QObject* asker, std::function<void()> job, std::function<void()> done);

    // The walk alone: std::nullopt when `bytes` are refused as above, or declare a size that
    // `accepts` (when given) refuses, which is asked before a PNG's pixel data is unpacked to be
    // counted. Any thread.
    [[nodiscard]] static std::optional<Walked> walk(const QByteArray& bytes,
                                                    Kind kind = Kind::Graphic,
                                                    const SizeRule& accepts = {});
    // The walk short of unpacking a PNG's pixel data to count it: the size the header declares,
    // std::nullopt when refused by anything else above. One pass over the bytes, whatever they
    // unpack to, so it may run where a decode may not. Any thread.
    [[nodiscard]] static std::optional<QSize> declaredSize(const QByteArray& bytes,
                                                           Kind kind = Kind::Graphic);
    // The PNG in `bytes` with only the chunks its pixels need; std::nullopt when it is not a
    // whole PNG (from its IHDR up to its IEND), holds a critical chunk no decoder knows, or
    // carries more than kMaxAncillaryBytes of other chunks (of packed ones for a Photo).
    [[nodiscard]] static std::optional<QByteArray> pngPixelChunks(const QByteArray& bytes,
                                                                  Kind kind = Kind::Graphic);

    // The pool decodeOnWorker runs on (joined at quit). Main thread, on first use.
    static QThreadPool& decoders();
};

}  // namespace platform

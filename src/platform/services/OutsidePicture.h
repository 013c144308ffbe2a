// OutsidePicture: decodes a picture that came from another host (a map tile, a pack's thumbnail)
// into its pixels and nothing else, so that what is kept of it is what its size says.
//
// A PNG may carry any number of compressed text chunks (zTXt, iTXt), each unpacking to megabytes,
// and a compressed colour profile (iCCP); the decoder would unpack them all into the image's
// metadata however small the picture's declared size. So a PNG is decoded from the chunks its
// pixels need alone (IHDR, PLTE, tRNS, gAMA, cHRM, sRGB, IDAT, IEND), and one whose other chunks
// hold more than kMaxAncillaryBytes is refused before any of it is decoded. Text that another
// format's decoder keeps is dropped from the result.
//
// The picture's declared size is checked at its header, before a pixel is decoded, and the
// decoded picture must have that size: that bounds what decoding allocates. (Qt's allocation
// limit is one setting for every reader of the process, so it is left alone here.) Any thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>
#include <optional>

namespace platform {

class OutsidePicture {
public:
    // What a PNG may carry besides its pixels (the chunks' bytes with their headers); a few
    // small colour chunks or a line of text pass, anything packed with more does not.
    static constexpr qint64 kMaxAncillaryBytes = 8 * 1024;

    using SizeRule = std::function<bool(const QSize& declared)>;

    // The picture in `bytes`; a null image when it is not a picture, its header declares a size
    // `accepts` refuses, or it is a PNG refused as above.
    [[nodiscard]] static QImage decode(const QByteArray& bytes, const SizeRule& accepts);
    // The PNG in `bytes` with only the chunks its pixels need; std::nullopt when it is not a
    // whole PNG (up to its IEND), holds a critical chunk no decoder knows, or carries more than
    // kMaxAncillaryBytes of other chunks.
    [[nodiscard]] static std::optional<QByteArray> pngPixelChunks(const QByteArray& bytes);
    [[nodiscard]] static bool isPng(const QByteArray& bytes);
};

}  // namespace platform

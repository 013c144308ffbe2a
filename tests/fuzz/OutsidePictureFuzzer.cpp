// Feeds arbitrary bytes, as a tile or thumbnail server's answer, to the walk that decides whether
// a picture from another host is decoded (a PNG's chunks, a JPEG's markers), and checks what it
// lets through: a PNG or JPEG by its first bytes, of a size its header declares, and what the
// decoder is given passes the walk again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/services/OutsidePicture.h"

using platform::OutsidePicture;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<OutsidePicture::Walked> walked = OutsidePicture::walk(bytes);
    const std::optional<QByteArray> chunks = OutsidePicture::pngPixelChunks(bytes);
    if (!walked) {
        return 0;
    }
    if (walked->declared.isEmpty() || walked->pixels.isEmpty() ||
        walked->pixels.size() > bytes.size()) {
        std::abort();
    }
    const bool png = bytes.startsWith("\x89PNG\r\n\x1a\n");
    const bool jpeg = bytes.startsWith("\xff\xd8");
    if (walked->format == OutsidePicture::Format::Png
            ? (!png || !chunks || *chunks != walked->pixels)
            : (!jpeg || !bytes.startsWith(walked->pixels) ||
               !walked->pixels.endsWith("\xff\xd9"))) {
        std::abort();
    }
    const std::optional<OutsidePicture::Walked> again = OutsidePicture::walk(walked->pixels);
    if (!again || again->format != walked->format || again->declared != walked->declared ||
        again->pixels != walked->pixels) {
        std::abort();
    }
    return 0;
}

// Feeds arbitrary bytes to the JPEG reader as if they were a photo picked from the library or
// received from a peer. Nothing may crash, and whatever passes the limits check must decode
// within them: a decoded picture never holds more than the stored-pixel cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/core/Log.h"
#include "shell/image/JpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        platform::setLogSink([](const QString&) {});
        return true;
    }();
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!JpegDecoder::isWithinDecodeLimits(bytes)) {
        if (!JpegDecoder::decode(bytes, QSize(100, 100)).isNull()) {
            std::abort();
        }
        return 0;
    }
    const QImage picture = JpegDecoder::decode(bytes, QSize(100, 100));
    if (qint64(picture.width()) * picture.height() > JpegDecoder::kMaxStoredPixels) {
        std::abort();
    }
    return 0;
}

// Feeds arbitrary request targets to the embedded server's query parser and the routing helpers
// that read a target: nothing may crash, and what they answer must be consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "d2d/server/D2DRouting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray target(reinterpret_cast<const char*>(data), qsizetype(size));
    const QVariantMap parameters = D2DRouting::getRequestParamaters(target);
    if (!target.contains('?') && !parameters.isEmpty()) {
        std::abort();
    }
    if (parameters.size() > target.count('&') + 1) {
        std::abort();
    }
    const auto album = D2DRouting::lastPathComponentInteger(target);
    if (album && *album < 0) {
        std::abort();
    }
    if (D2DRouting::isAlbumUploadPath(target) && !album) {
        std::abort();
    }
    return 0;
}

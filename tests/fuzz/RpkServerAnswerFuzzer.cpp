// Feeds arbitrary bytes as a resource server's list answer to the JSON readers. Nothing may
// crash, and every resource that is read has an id and a type that are safe as names.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "download/net/DownloadBatchDO.h"
#include "download/net/RpkServerProtocol.h"
#include "download/store/DownloadItemDO.h"
#include "download/store/RpkInputCheck.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        platform::setLogSink([](const QString&) {});
        return true;
    }();
    (void)quiet;
    const auto answer = RpkServerProtocol::parseAnswer(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!answer) {
        return 0;
    }
    (void)RpkServerProtocol::hasMorePages(*answer);
    for (const auto& batch : RpkServerProtocol::readBatches(*answer)) {
        (void)batch->versionNumber();
        (void)RpkServerProtocol::formatValue(batch->batchName());
    }
    for (const auto& item : RpkServerProtocol::readResources(*answer)) {
        if (!RpkInputCheck::isSafeName(item->resId()) ||
            !RpkInputCheck::isSafeName(item->restype())) {
            std::abort();
        }
    }
    return 0;
}

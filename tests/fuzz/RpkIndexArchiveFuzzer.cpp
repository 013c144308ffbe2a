// Feeds arbitrary bytes to the installed-resource index reader. Nothing may crash, and whatever
// is accepted must name only paths inside the resource folders and survive a rewrite unchanged.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "download/store/EncodedDownloadImage.h"
#include "download/store/RpkIndexArchive.h"
#include "download/store/RpkInputCheck.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        platform::setLogSink([](const QString&) {});
        return true;
    }();
    (void)quiet;
    const auto entries = RpkIndexArchive::decode(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!entries) {
        return 0;
    }
    for (const auto& entry : *entries) {
        if (!RpkInputCheck::isResourcePath(entry->path())) {
            std::abort();
        }
    }
    const auto again = RpkIndexArchive::decode(RpkIndexArchive::encode(*entries));
    if (!again || again->size() != entries->size()) {
        std::abort();
    }
    for (qsizetype i = 0; i < entries->size(); ++i) {
        if (!(*again->at(i) == *entries->at(i))) {
            std::abort();
        }
    }
    return 0;
}

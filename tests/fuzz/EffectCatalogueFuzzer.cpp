// Feeds arbitrary bytes to the effect catalogue reader as if they were the package's property
// list. Nothing may crash; a refusal must say why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "factory/effects/EffectCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const std::optional<EffectCatalogue> catalogue =
        EffectCatalogue::fromPropertyList(bytes, &error);
    if (!catalogue) {
        if (error.isEmpty()) {
            std::abort();
        }
        return 0;
    }
    for (int category = 0; category < EffectCatalogue::kCategoryCount; ++category) {
        (void)catalogue->pages(category);
    }
    (void)catalogue->allNames();
    return 0;
}

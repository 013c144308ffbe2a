/*
 * Loads libcurl on first use through platform::OnDemandLibrary, which is given a display name, the
 * library path and the symbol names bound to the table's fields. curl's global setup then runs
 * once on the table it yields. The outer static caches either that table or null, so setup and its
 * failure log happen at most once.
 */
#include "share/transport/PstCurlLibrary.h"

#include "platform/core/Log.h"
#include "platform/core/OnDemandLibrary.h"

const PstCurlLibrary* PstCurlLibrary::instance() {
    static const PstCurlLibrary* const ready = []() -> const PstCurlLibrary* {
        static const platform::OnDemandLibrary<PstCurlLibrary> library(
            QStringLiteral("the transfer library"), QStringLiteral(PELMORA_CURL_LIBRARY),
            [](PstCurlLibrary& f) {
                return platform::LibrarySymbols{
                    {"curl_global_init", f.globalInit},     {"curl_easy_init", f.easyInit},
                    {"curl_easy_setopt", f.easySetopt},     {"curl_easy_perform", f.easyPerform},
                    {"curl_easy_getinfo", f.easyGetinfo},   {"curl_easy_cleanup", f.easyCleanup},
                    {"curl_easy_strerror", f.easyStrerror}, {"curl_slist_append", f.slistAppend},
                    {"curl_slist_free_all", f.slistFreeAll}};
            });
        // A null table skips setup entirely and is cached as null.
        const PstCurlLibrary* functions = library.table();
        // Not thread-safe in libcurl itself; this static's initialisation runs it exactly once.
        if (functions != nullptr && functions->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            platform::log(QStringLiteral("Error: the transfer library cannot be set up"));
            return nullptr;
        }
        return functions;
    }();
    return ready;
}

/*
 * Opens libcurl once, looks up its easy-transfer and header-list functions into a table, and runs
 * the library's global setup before handing the table out. Loading, setup and any failure log all
 * happen inside the initialiser of a function-local static. So they run on the first call to
 * instance() only, and every caller then gets the same table pointer or null.
 */
#include "share/sharers/PstCurlLibrary.h"

#include <optional>

#include "platform/core/Log.h"
#include "platform/core/SharedLibrary.h"

const PstCurlLibrary* PstCurlLibrary::instance() {
    static const std::optional<PstCurlLibrary> loaded = []() -> std::optional<PstCurlLibrary> {
        using platform::SharedLibrary;
        QString error;
        void* library = SharedLibrary::open(QStringLiteral(PELMORA_CURL_LIBRARY), error);
        PstCurlLibrary f;
        // The chain stops at the first symbol that cannot be resolved, and error keeps that
        // lookup's message.
        if (library == nullptr ||
            !SharedLibrary::resolve(library, "curl_global_init", f.globalInit, error) ||
            !SharedLibrary::resolve(library, "curl_easy_init", f.easyInit, error) ||
            !SharedLibrary::resolve(library, "curl_easy_setopt", f.easySetopt, error) ||
            !SharedLibrary::resolve(library, "curl_easy_perform", f.easyPerform, error) ||
            !SharedLibrary::resolve(library, "curl_easy_getinfo", f.easyGetinfo, error) ||
            !SharedLibrary::resolve(library, "curl_easy_cleanup", f.easyCleanup, error) ||
            !SharedLibrary::resolve(library, "curl_easy_strerror", f.easyStrerror, error) ||
            !SharedLibrary::resolve(library, "curl_slist_append", f.slistAppend, error) ||
            !SharedLibrary::resolve(library, "curl_slist_free_all", f.slistFreeAll, error)) {
            platform::log(QStringLiteral("Error: the transfer library %1 cannot be used: %2")
                              .arg(QLatin1String(PELMORA_CURL_LIBRARY), error));
            return std::nullopt;
        }
        // Not thread-safe in libcurl itself; the static's initialisation runs it exactly once.
        if (f.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            platform::log(QStringLiteral("Error: the transfer library cannot be set up"));
            // A failed global setup also caches nullopt, so later callers get null without another
            // attempt.
            return std::nullopt;
        }
        return f;
    }();
    // A pointer into the static, which stays valid for the rest of the process.
    return loaded ? &*loaded : nullptr;
}

/*
 * Loads the libcurl functions the transfer code calls and runs the library's global setup once per
 * process before handing them out. The function-local static makes the first caller, on any
 * thread, do the loading and the setup while any concurrent caller waits. Every later call returns
 * that same pointer. A failure is never retried: the result stays null for the life of the
 * process.
 */
#include "platform/http/CurlLibrary.h"

#include "platform/core/Log.h"
#include "platform/core/OnDemandLibrary.h"

namespace platform {

const CurlLibrary* CurlLibrary::instance() {
    // This lambda runs only under the static's one-time initialisation, so opening the library and
    // calling curl_global_init happen at most once.
    static const CurlLibrary* const ready = []() -> const CurlLibrary* {
        static const OnDemandLibrary<CurlLibrary> library(
            QStringLiteral("the transfer library"), QStringLiteral("libcurl.so.4"),
            [](CurlLibrary& f) {
                // Each exported name is bound to the member declared with that function's own
                // type, so a mismatch in signature fails to compile rather than at the call.
                return LibrarySymbols{{"curl_global_init", f.globalInit},
                                      {"curl_easy_init", f.easyInit},
                                      {"curl_easy_setopt", f.easySetopt},
                                      {"curl_easy_getinfo", f.easyGetinfo},
                                      {"curl_easy_cleanup", f.easyCleanup},
                                      {"curl_easy_reset", f.easyReset},
                                      {"curl_easy_strerror", f.easyStrerror},
                                      {"curl_slist_append", f.slistAppend},
                                      {"curl_slist_free_all", f.slistFreeAll},
                                      {"curl_multi_init", f.multiInit},
                                      {"curl_multi_cleanup", f.multiCleanup},
                                      {"curl_multi_setopt", f.multiSetopt},
                                      {"curl_multi_add_handle", f.multiAddHandle},
                                      {"curl_multi_remove_handle", f.multiRemoveHandle},
                                      {"curl_multi_socket_action", f.multiSocketAction},
                                      {"curl_multi_info_read", f.multiInfoRead},
                                      {"curl_share_init", f.shareInit},
                                      {"curl_share_setopt", f.shareSetopt},
                                      {"curl_share_cleanup", f.shareCleanup}};
            });
        // Null when the library or a symbol could not be found; then curl_global_init is skipped
        // and null is what every caller gets.
        const CurlLibrary* functions = library.table();
        // Not thread-safe in libcurl itself; this static's initialisation runs it exactly once.
        if (functions != nullptr && functions->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            // A table whose global setup failed is withheld entirely: nothing may call libcurl in
            // that state.
            log(QStringLiteral("Error: the transfer library cannot be set up"));
            return nullptr;
        }
        return functions;
    }();
    return ready;
}

}  // namespace platform

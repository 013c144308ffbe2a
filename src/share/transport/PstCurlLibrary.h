// PstCurlLibrary: the few functions of libcurl the cloud-storage client needs (easy transfers with
// AWS Signature Version 4 signing). Like libcrypto, the library is opened when the first upload
// needs it rather than with every start of the process.
#pragma once

#include <curl/curl.h>

struct PstCurlLibrary {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;

    // Null (logged once) when the library or one of its functions cannot be found. The library is
    // set up once, on the first call; any thread.
    static const PstCurlLibrary* instance();
};

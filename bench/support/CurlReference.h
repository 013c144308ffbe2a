// libcurl's own interfaces called directly, in the benchmark's process: the reference the bounded
// reader's benchmarks hold it to, paying no process start, as the reader pays none. Each transfer
// is set up as the reader sets up its own: HTTP/1.1, the body as sent (no content or transfer
// decoding), the same read buffer, certificates from SSL_CERT_FILE when set, and the whole body
// kept in memory (its room made once its length is known, as the reader does).
#pragma once

#include <curl/curl.h>

#include <string>

namespace benchsupport {

// What one transfer wrote: the body as it arrived.
struct CurlAnswer {
    std::string body;
    CURL* easy = nullptr;
};

// Sets `easy` (new or used before) to GET `url` into `answer` with a read buffer of `bufferBytes`.
// A handle used again keeps its connection, as libcurl keeps it.
void setUpGet(CURL* easy, const std::string& url, CurlAnswer& answer, long bufferBytes);
// The same, sending `body` as a POST's.
void setUpPost(CURL* easy, const std::string& url, const std::string& body, CurlAnswer& answer,
               long bufferBytes, curl_slist* headers);
// The transfer ended with status 200 and `bytes` of body (any size when negative).
bool answeredWhole(CURL* easy, const CurlAnswer& answer, long long bytes = -1);

}  // namespace benchsupport

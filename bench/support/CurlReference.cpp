/*
 * Prepares libcurl easy handles for the reference transfers and checks what they returned.
 * setUpGet and setUpPost both go through setUp, which empties the answer, links it to the handle
 * and installs keep as the write callback. After the transfer runs, answeredWhole reads the status
 * and compares the body's size.
 */
#include "support/CurlReference.h"

#include <cstdlib>

namespace benchsupport {

namespace {

// libcurl's write callback. Returning the full chunk size tells libcurl that every byte was taken.
size_t keep(char* data, size_t size, size_t count, void* into) {
    auto* answer = static_cast<CurlAnswer*>(into);
    // An empty body marks the first chunk, since setUp clears the body. Room is reserved only when
    // Content-Length is known and positive.
    if (answer->body.empty()) {
        curl_off_t length = -1;
        if (curl_easy_getinfo(answer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
                CURLE_OK &&
            length > 0) {
            answer->body.reserve(size_t(length));
        }
    }
    answer->body.append(data, size * count);
    return size * count;
}

void setUp(CURL* easy, const std::string& url, CurlAnswer& answer, long bufferBytes) {
    answer.body.clear();
    answer.easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, bufferBytes);
    // Both decodings are off, so the body is kept exactly as the bytes arrived on the wire.
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
    if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0') {
        curl_easy_setopt(easy, CURLOPT_CAINFO, file);
    }
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &keep);
}

}  // namespace

void setUpGet(CURL* easy, const std::string& url, CurlAnswer& answer, long bufferBytes) {
    setUp(easy, url, answer, bufferBytes);
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
}

void setUpPost(CURL* easy, const std::string& url, const std::string& body, CurlAnswer& answer,
               long bufferBytes, curl_slist* headers) {
    setUp(easy, url, answer, bufferBytes);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // CURLOPT_POSTFIELDS stores only the pointer, so `body` must stay alive and unchanged until
    // the transfer ends. The explicit size also allows an empty body.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
}

bool answeredWhole(CURL* easy, const CurlAnswer& answer, long long bytes) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // A negative `bytes` accepts any non-empty body.
    return status == 200 &&
           (bytes < 0 ? !answer.body.empty() : (long long)answer.body.size() == bytes);
}

}  // namespace benchsupport

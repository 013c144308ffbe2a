// Feeds arbitrary bytes, as a client would send them, to the embedded server's request reader in
// pieces whose sizes the input chooses. Nothing may crash; every event must keep the reader's
// promises: heads within the line and header-count limits, body chunks within the chunk limit
// and the declared length, nothing after an error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/http/HttpRequestReader.h"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::HttpRequestReader;
    // Small limits, so the fuzzer reaches them.
    HttpRequestReader reader({"GET", "HEAD", "POST"}, 4096);
    qint64 bodyLeft = 0;
    bool failed = false;
    size_t offset = 0;
    while (offset < size) {
        const size_t piece = std::min<size_t>(size - offset, 1 + data[offset] % 97);
        reader.append(reinterpret_cast<const char*>(data + offset), qsizetype(piece));
        offset += piece;
        for (;;) {
            const HttpRequestReader::Event event = reader.next();
            if (event == HttpRequestReader::Event::NeedMore) {
                break;
            }
            check(!failed);
            if (event == HttpRequestReader::Event::Error) {
                const int status = reader.errorStatus();
                check(status == 0 || status == 400 || status == 405 || status == 413);
                failed = true;
                break;
            }
            if (event == HttpRequestReader::Event::Head) {
                const auto& head = reader.head();
                check(head.headers.size() <= HttpRequestReader::kMaxHeaderLines);
                check(head.target.size() <= HttpRequestReader::kMaxLineLength);
                check(head.contentLength.value_or(0) <= 4096);
                bodyLeft = head.contentLength.value_or(0);
            } else if (event == HttpRequestReader::Event::Body) {
                check(reader.chunk().size() > 0);
                check(reader.chunk().size() <= HttpRequestReader::kMaxChunkLength);
                bodyLeft -= reader.chunk().size();
                check(bodyLeft >= 0);
            } else if (event == HttpRequestReader::Event::Complete) {
                check(bodyLeft == 0);
            }
        }
        if (failed) {
            break;
        }
    }
    return 0;
}

// Feeds arbitrary bytes, as an upload's body, to the multipart reader in pieces whose sizes the
// input chooses, and checks what it writes against a reading of the whole body at once: the
// content must not depend on where the body was cut, and it must never hold the delimiter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzPieces.h"
#include "d2d/server/D2DMultipartReader.h"

namespace {

struct Result {
    QByteArray written;
    bool complete = false;
    bool failed = false;
};

Result read(const QByteArray& body, const uint8_t* cuts, size_t cutCount) {
    Result result;
    D2DMultipartReader reader([&result](const char* data, qsizetype size) {
        result.written.append(data, size);
        return true;
    });
    fuzzpieces::forEachPiece(body, cuts, cutCount,
                             [&](const QByteArray& piece) { reader.processDataChunk(piece); });
    result.complete = reader.isComplete();
    result.failed = reader.hasFailed();
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = fuzzpieces::split(data, size);
    if (!input || input->stream.isEmpty()) {
        return 0;
    }
    const QByteArray& body = input->stream;
    const Result whole = read(body, nullptr, 0);
    const Result pieces = read(body, input->cuts, input->cutCount);
    if (whole.complete != pieces.complete || whole.failed != pieces.failed) {
        std::abort();
    }
    if (whole.complete && whole.written != pieces.written) {
        std::abort();
    }
    const qsizetype lineEnd = body.indexOf("\r\n");
    if (whole.complete && lineEnd > 2 && whole.written.contains("\r\n" + body.left(lineEnd))) {
        std::abort();  // the delimiter leaked into the content
    }
    return 0;
}

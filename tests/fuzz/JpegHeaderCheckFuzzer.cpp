// Feeds arbitrary bytes, as a peer's upload, to the JPEG header check in pieces whose sizes the
// input chooses (FuzzPieces.h), and checks the verdict against a reading of the whole file at once:
// it must not depend on where the file was cut, and an accepted file never declares more than the
// cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzPieces.h"
#include "shell/image/JpegHeaderCheck.h"

namespace {

JpegHeaderCheck judge(const QByteArray& file, const uint8_t* cuts, size_t cutCount) {
    JpegHeaderCheck check;
    fuzzpieces::forEachPiece(file, cuts, cutCount,
                             [&](const QByteArray& piece) { check.append(piece); });
    check.finish();
    return check;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = fuzzpieces::split(data, size);
    if (!input) {
        return 0;
    }
    const JpegHeaderCheck whole = judge(input->stream, nullptr, 0);
    const JpegHeaderCheck pieces = judge(input->stream, input->cuts, input->cutCount);
    if (whole.verdict() != pieces.verdict() || whole.frameSize() != pieces.frameSize()) {
        std::abort();
    }
    const QSize frame = whole.frameSize();
    if (whole.verdict() == JpegHeaderCheck::Verdict::Accepted &&
        (frame.isEmpty() || qint64(frame.width()) * frame.height() > JpegHeaderCheck::kMaxPixels)) {
        std::abort();
    }
    return 0;
}

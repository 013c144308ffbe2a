// Feeds arbitrary bytes, as a peer's upload, to the JPEG header check in pieces whose sizes the
// input chooses, and checks the verdict against a reading of the whole file at once: it must not
// depend on where the file was cut, and an accepted file never declares more than the cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shell/image/JpegHeaderCheck.h"

namespace {

JpegHeaderCheck judge(const QByteArray& file, const uint8_t* cuts, size_t cutCount) {
    JpegHeaderCheck check;
    qsizetype from = 0;
    for (size_t i = 0; from < file.size(); ++i) {
        const qsizetype piece = cutCount ? 1 + cuts[i % cutCount] % 61 : file.size();
        check.append(file.mid(from, piece));
        from += piece;
    }
    check.finish();
    return check;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first bytes choose the cuts; the rest is the file.
    const size_t cutCount = data[0] % 8;
    if (size < 1 + cutCount) {
        return 0;
    }
    const QByteArray file(reinterpret_cast<const char*>(data + 1 + cutCount),
                          qsizetype(size - 1 - cutCount));
    const JpegHeaderCheck whole = judge(file, nullptr, 0);
    const JpegHeaderCheck pieces = judge(file, data + 1, cutCount);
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

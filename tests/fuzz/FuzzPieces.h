// How the fuzz targets that read a stream cut their input: the first byte chooses how many of the
// next bytes (0 to 7) give the sizes of the pieces (1 to 61 bytes, in turn); the rest is the
// stream. No cut bytes: the stream comes whole.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace fuzzpieces {

struct CutInput {
    QByteArray stream;
    const uint8_t* cuts = nullptr;
    size_t cutCount = 0;
};

inline std::optional<CutInput> split(const uint8_t* data, size_t size) {
    if (size < 1) {
        return std::nullopt;
    }
    const size_t cutCount = data[0] % 8;
    if (size < 1 + cutCount) {
        return std::nullopt;
    }
    return CutInput{QByteArray(reinterpret_cast<const char*>(data + 1 + cutCount),
                               qsizetype(size - 1 - cutCount)),
                    data + 1, cutCount};
}

// Hands `stream` to `take` in pieces sized by `cuts`, or whole when there are none.
template <class Take>
void forEachPiece(const QByteArray& stream, const uint8_t* cuts, size_t cutCount, Take take) {
    qsizetype from = 0;
    for (size_t i = 0; from < stream.size(); ++i) {
        const qsizetype piece = cutCount ? 1 + cuts[i % cutCount] % 61 : stream.size();
        take(stream.mid(from, piece));
        from += piece;
    }
}

}  // namespace fuzzpieces

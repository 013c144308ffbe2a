// Comparing secrets (digests, nonces, sign-in states) without stopping at the first difference,
// so that the time a comparison takes tells nothing of the expected value.
#pragma once

#include <QByteArray>

namespace platform {

inline bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace platform

#include "share/transport/PstS3Client.h"

#include <gtest/gtest.h>

namespace {

// The payload hash the signed request carries: SHA-256 in lower-case hex, the standard's own
// test values (FIPS 180-2), the long one past any one-block shortcut.
TEST(PstS3ClientTest, PayloadHashIsSha256InLowerCaseHex) {
    struct Case {
        QByteArray payload;
        const char* hash;
    };
    for (const Case& c : {
             Case{QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
             Case{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
             Case{QByteArray(1000000, 'a'),
                  "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
         }) {
        EXPECT_EQ(PstS3Client::sha256Hex(c.payload), QByteArray(c.hash)) << c.payload.size();
    }
}

}  // namespace

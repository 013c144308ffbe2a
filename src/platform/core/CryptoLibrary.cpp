/*
 * Builds, once, the table of cryptography functions found in a library loaded on demand, and hands
 * out what OnDemandLibrary's table() returns.
 */
#include "platform/core/CryptoLibrary.h"

#include "platform/core/OnDemandLibrary.h"

namespace platform {

const CryptoLibrary* CryptoLibrary::instance() {
    // A function-local static: the loader is constructed on the first call only, and later calls
    // reuse it.
    static const OnDemandLibrary<CryptoLibrary> library(
        QStringLiteral("the cryptography library"), QStringLiteral(PELMORA_CRYPTO_LIBRARY),
        [](CryptoLibrary& f) {
            // Each pair binds an exported libcrypto symbol name to the member of the table that
            // receives it.
            return LibrarySymbols{{"PKCS5_PBKDF2_HMAC", f.pbkdf2Hmac},
                                  {"EVP_sha256", f.sha256},
                                  {"EVP_Digest", f.digest},
                                  {"OPENSSL_cleanse", f.cleanse},
                                  {"RAND_bytes", f.randomBytes},
                                  {"CRYPTO_memcmp", f.constantTimeCompare},
                                  {"EVP_CIPHER_CTX_new", f.cipherContextNew},
                                  {"EVP_CIPHER_CTX_free", f.cipherContextFree},
                                  {"EVP_aes_256_cbc", f.aes256Cbc},
                                  {"EVP_aes_128_cbc", f.aes128Cbc},
                                  {"EVP_CipherInit_ex", f.cipherInit},
                                  {"EVP_CipherUpdate", f.cipherUpdate},
                                  {"EVP_CipherFinal_ex", f.cipherFinal}};
        });
    return library.table();
}

}  // namespace platform

// CryptoLibrary: the few functions of OpenSSL's libcrypto the application needs where Qt has
// none or a slow one: key stretching, random bytes, constant-time comparison and wiping for the
// password hashes of the credential store, AES-CBC encryption, and SHA-256 over a whole picture
// (OpenSSL's uses the processor's SHA instructions: 2.2 ms for 3.6 MB here, Qt 6.4's own 17 ms).
// Other hashes and HMACs go through QCryptographicHash and QMessageAuthenticationCode. This is
// the one binding of the library; it is opened when first needed rather than with every start of
// the process.
#pragma once

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace platform {

struct CryptoLibrary {
    decltype(&PKCS5_PBKDF2_HMAC) pbkdf2Hmac = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_Digest) digest = nullptr;
    decltype(&OPENSSL_cleanse) cleanse = nullptr;
    decltype(&RAND_bytes) randomBytes = nullptr;
    decltype(&CRYPTO_memcmp) constantTimeCompare = nullptr;
    decltype(&EVP_CIPHER_CTX_new) cipherContextNew = nullptr;
    decltype(&EVP_CIPHER_CTX_free) cipherContextFree = nullptr;
    decltype(&EVP_aes_256_cbc) aes256Cbc = nullptr;
    decltype(&EVP_aes_128_cbc) aes128Cbc = nullptr;
    decltype(&EVP_CipherInit_ex) cipherInit = nullptr;
    decltype(&EVP_CipherUpdate) cipherUpdate = nullptr;
    decltype(&EVP_CipherFinal_ex) cipherFinal = nullptr;

    // Null (logged once) when the library or one of its functions cannot be found.
    static const CryptoLibrary* instance();
};

}  // namespace platform

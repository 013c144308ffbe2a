// PstCryptoLibrary: the few functions of OpenSSL's libcrypto the photo service's requests need
// (AES-CBC, HMAC-SHA1, MD5, and SHA-256 for the cloud-storage uploads). The library is opened when
// first needed rather than with every start of the process.
#pragma once

#include <openssl/evp.h>
#include <openssl/hmac.h>

struct PstCryptoLibrary {
    decltype(&EVP_CIPHER_CTX_new) cipherContextNew = nullptr;
    decltype(&EVP_CIPHER_CTX_free) cipherContextFree = nullptr;
    decltype(&EVP_aes_256_cbc) aes256Cbc = nullptr;
    decltype(&EVP_aes_128_cbc) aes128Cbc = nullptr;
    decltype(&EVP_CipherInit_ex) cipherInit = nullptr;
    decltype(&EVP_CipherUpdate) cipherUpdate = nullptr;
    decltype(&EVP_CipherFinal_ex) cipherFinal = nullptr;
    decltype(&HMAC) hmac = nullptr;
    decltype(&EVP_sha1) sha1 = nullptr;
    decltype(&EVP_md5) md5 = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_Digest) digest = nullptr;

    // Null (logged once) when the library or one of its functions cannot be found.
    static const PstCryptoLibrary* instance();
};

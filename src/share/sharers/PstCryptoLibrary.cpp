/*
 * Opens the libcrypto shared library once and fills a table with its cipher, HMAC and digest
 * functions. The first call to instance() opens the library and looks up every symbol inside the
 * initialiser of a function-local static. Later calls return the same table pointer, or null.
 */
#include "share/sharers/PstCryptoLibrary.h"

#include <optional>

#include "platform/core/Log.h"
#include "platform/core/SharedLibrary.h"

const PstCryptoLibrary* PstCryptoLibrary::instance() {
    // The lambda runs once, under the static's thread-safe initialisation. Any failure yields
    // nullopt, and that nullopt stays cached, so a missing library is logged once and is never
    // tried again.
    static const std::optional<PstCryptoLibrary> loaded = []() -> std::optional<PstCryptoLibrary> {
        using platform::SharedLibrary;
        QString error;
        void* library = SharedLibrary::open(QStringLiteral(PELMORA_CRYPTO_LIBRARY), error);
        PstCryptoLibrary f;
        // The chain stops at the first symbol that cannot be found, and error then holds that
        // lookup's message for the log line.
        if (library == nullptr ||
            !SharedLibrary::resolve(library, "EVP_CIPHER_CTX_new", f.cipherContextNew, error) ||
            !SharedLibrary::resolve(library, "EVP_CIPHER_CTX_free", f.cipherContextFree, error) ||
            !SharedLibrary::resolve(library, "EVP_aes_256_cbc", f.aes256Cbc, error) ||
            !SharedLibrary::resolve(library, "EVP_aes_128_cbc", f.aes128Cbc, error) ||
            !SharedLibrary::resolve(library, "EVP_CipherInit_ex", f.cipherInit, error) ||
            !SharedLibrary::resolve(library, "EVP_CipherUpdate", f.cipherUpdate, error) ||
            !SharedLibrary::resolve(library, "EVP_CipherFinal_ex", f.cipherFinal, error) ||
            !SharedLibrary::resolve(library, "HMAC", f.hmac, error) ||
            !SharedLibrary::resolve(library, "EVP_sha1", f.sha1, error) ||
            !SharedLibrary::resolve(library, "EVP_md5", f.md5, error) ||
            !SharedLibrary::resolve(library, "EVP_sha256", f.sha256, error) ||
            !SharedLibrary::resolve(library, "EVP_Digest", f.digest, error)) {
            platform::log(QStringLiteral("Error: the cryptography library %1 cannot be used: %2")
                              .arg(QLatin1String(PELMORA_CRYPTO_LIBRARY), error));
            return std::nullopt;
        }
        return f;
    }();
    // The pointer addresses the value inside the static optional, so it stays valid for the rest
    // of the process.
    return loaded ? &*loaded : nullptr;
}

/*
 * Encrypts or decrypts with AES in CBC mode through the libcrypto functions of
 * platform::CryptoLibrary. Both entry points hand off to runCipher. It checks the inputs, builds
 * the padded key, runs init, update and final on a cipher context, and trims the output to what
 * was written. Any failure along the way gives an empty optional.
 */
#include "share/transport/PstDataAes.h"

#include <limits>
#include <memory>

#include "platform/core/CryptoLibrary.h"

namespace {

std::optional<QByteArray> runCipher(const QByteArray& data, const QString& key, int keySize,
                                    bool encrypt) {
    const platform::CryptoLibrary* functions = platform::CryptoLibrary::instance();
    // Rejects key sizes other than 32 and 16. It also rejects input so large that the output
    // buffer, the data plus one 16-byte block, could leave int range.
    if (functions == nullptr || (keySize != 32 && keySize != 16) ||
        data.size() > std::numeric_limits<int>::max() - 32) {
        return std::nullopt;
    }
    // Example: key text "abc" at size 16 gives its 3 bytes plus 13 zero bytes, while a 40-byte key
    // text at size 32 keeps only its first 32 bytes.
    QByteArray keyBytes = key.toUtf8().left(keySize);
    keyBytes.append(QByteArray(keySize - keyBytes.size(), '\0'));
    const unsigned char iv[16] = {};
    // The deleter is the library's own free function, so the context is released on every return
    // path.
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(functions->cipherContextFree)> context(
        functions->cipherContextNew(), functions->cipherContextFree);
    if (!context) {
        return std::nullopt;
    }
    const EVP_CIPHER* cipher = keySize == 32 ? functions->aes256Cbc() : functions->aes128Cbc();
    if (functions->cipherInit(context.get(), cipher, nullptr,
                              reinterpret_cast<const unsigned char*>(keyBytes.constData()), iv,
                              encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    // One extra block leaves room for the padding block that encryption adds; decryption writes no
    // more than its input.
    QByteArray out(data.size() + 16, Qt::Uninitialized);
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    if (functions->cipherUpdate(context.get(), outBytes, &written,
                                reinterpret_cast<const unsigned char*>(data.constData()),
                                static_cast<int>(data.size())) != 1) {
        return std::nullopt;
    }
    int last = 0;
    if (functions->cipherFinal(context.get(), outBytes + written, &last) != 1) {
        return std::nullopt;
    }
    // written plus last is the real length. Example: encrypting 20 bytes writes 16 in update and
    // 16 in final, giving 32.
    out.truncate(written + last);
    return out;
}

}  // namespace

std::optional<QByteArray> PstDataAes::AESEncryptWithKeyKeySize(const QByteArray& data,
                                                               const QString& key, int keySize) {
    return runCipher(data, key, keySize, true);
}

std::optional<QByteArray> PstDataAes::AESDescryptWithKeyKeySize(const QByteArray& data,
                                                                const QString& key, int keySize) {
    return runCipher(data, key, keySize, false);
}

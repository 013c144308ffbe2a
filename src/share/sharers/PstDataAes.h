// PstDataAes: AES in CBC mode with an all-zero initialisation vector and PKCS#7 padding, the
// cipher the photo service expects for the account password. The key is the key text's UTF-8
// bytes, cut to the key size or filled up with zero bytes.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class PstDataAes {
public:
    PstDataAes() = delete;

    // keySize is 32 (AES-256) or 16 (AES-128); none when the cipher reports an error or the
    // library cannot be loaded.
    static std::optional<QByteArray> aesEncryptWithKey(const QByteArray& data, const QString& key,
                                                       int keySize);
    static std::optional<QByteArray> aesDecryptWithKey(const QByteArray& data, const QString& key,
                                                       int keySize);

    static std::optional<QByteArray> aes256EncryptWithKey(const QByteArray& data,
                                                          const QString& key) {
        return aesEncryptWithKey(data, key, 32);
    }
    static std::optional<QByteArray> aes256DecryptWithKey(const QByteArray& data,
                                                          const QString& key) {
        return aesDecryptWithKey(data, key, 32);
    }
    static std::optional<QByteArray> aes128EncryptWithKey(const QByteArray& data,
                                                          const QString& key) {
        return aesEncryptWithKey(data, key, 16);
    }
    static std::optional<QByteArray> aes128DecryptWithKey(const QByteArray& data,
                                                          const QString& key) {
        return aesDecryptWithKey(data, key, 16);
    }
};

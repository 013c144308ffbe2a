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
    static std::optional<QByteArray> AESEncryptWithKeyKeySize(const QByteArray& data,
                                                              const QString& key, int keySize);
    static std::optional<QByteArray> AESDescryptWithKeyKeySize(const QByteArray& data,
                                                               const QString& key, int keySize);

    static std::optional<QByteArray> AES256EncryptWithKey(const QByteArray& data,
                                                          const QString& key) {
        return AESEncryptWithKeyKeySize(data, key, 32);
    }
    static std::optional<QByteArray> AES256DecryptWithKey(const QByteArray& data,
                                                          const QString& key) {
        return AESDescryptWithKeyKeySize(data, key, 32);
    }
    static std::optional<QByteArray> AES128EncryptWithKey(const QByteArray& data,
                                                          const QString& key) {
        return AESEncryptWithKeyKeySize(data, key, 16);
    }
    static std::optional<QByteArray> AES128DecryptWithKey(const QByteArray& data,
                                                          const QString& key) {
        return AESDescryptWithKeyKeySize(data, key, 16);
    }
};

/*
 * Hashes the text's UTF-8 bytes with MD5 and returns the digest as lower-case hexadecimal.
 */
#include "share/transport/MD5String.h"

#include <QCryptographicHash>

QString MD5String(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

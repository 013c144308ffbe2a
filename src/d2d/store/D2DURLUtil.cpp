/*
 * Thin wrappers over QByteArray percent coding; decoding text goes through its UTF-8 bytes, so
 * both decode overloads agree.
 */
#include "d2d/store/D2DURLUtil.h"

namespace D2DURLUtil {

QString percentEncode(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString percentDecode(const QString& text) {
    return percentDecode(text.toUtf8());
}

QString percentDecode(const QByteArray& bytes) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

}  // namespace D2DURLUtil

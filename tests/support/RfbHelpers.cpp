/*
 * Encodes numbers big-endian into fresh byte arrays; u16(0x0102) gives the bytes 0x01, 0x02.
 */
#include "support/RfbHelpers.h"

#include <QtEndian>

namespace testsupport {

QByteArray u16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray u32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

}  // namespace testsupport

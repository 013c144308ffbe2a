// Writing the bytes of the remote-framebuffer protocol by hand, as a viewer would send them:
// numbers go big-endian on the wire.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace testsupport {

QByteArray u16(quint16 value);
QByteArray u32(quint32 value);

}  // namespace testsupport

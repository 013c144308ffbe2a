#include "share/KeyringSession.h"

#include <QFile>

namespace sharetest {

std::optional<QString> keyringUnavailableReason() {
    QFile whyNot(QStringLiteral(PELMORA_KEYRING_DIR "/why-not"));
    if (whyNot.open(QIODevice::ReadOnly)) {
        return QString::fromUtf8(whyNot.readAll()).trimmed();
    }
    if (!QFile::exists(QStringLiteral(PELMORA_KEYRING_DIR "/bus.sock"))) {
        return QStringLiteral("the keyring session is not running (run the tests with ctest)");
    }
    return std::nullopt;
}

}  // namespace sharetest

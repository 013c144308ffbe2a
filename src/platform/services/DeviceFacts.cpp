#include "platform/services/DeviceFacts.h"

#include <QSysInfo>

#include "platform/services/InstallationIdentifier.h"

namespace platform {

QString DeviceFacts::uniqueIdentifier() {
    // One identifier per installation, shared with what the maker's servers are told.
    return InstallationIdentifier::value();
}

QString DeviceFacts::name() {
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("Pelmora") : host;
}

QString DeviceFacts::model() {
    return QSysInfo::prettyProductName();
}

}  // namespace platform

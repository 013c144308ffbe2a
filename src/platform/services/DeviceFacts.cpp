#include "platform/services/DeviceFacts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>
#include <QUuid>

#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

namespace platform {

namespace {

QString newIdentifier() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool isIdentifier(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-F-]{36}$"));
    return pattern.match(text).hasMatch();
}

}  // namespace

QString DeviceFacts::uniqueIdentifier() {
    static std::mutex mutex;
    static QString processFallback;
    const std::lock_guard lock(mutex);
    const QString path = Sandbox::preferencesPath() + QStringLiteral("/device-id");
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromLatin1(existing.read(64)).trimmed();
        if (isIdentifier(text)) {
            return text;
        }
    }
    const QString identifier = newIdentifier();
    QSaveFile file(path);
    if (QDir().mkpath(Sandbox::preferencesPath()) && file.open(QIODevice::WriteOnly) &&
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
        file.write(identifier.toLatin1()) == identifier.size() && file.commit()) {
        return identifier;
    }
    log(QStringLiteral("Error: cannot keep the device identifier in %1").arg(path));
    if (processFallback.isEmpty()) {
        processFallback = identifier;
    }
    return processFallback;
}

QString DeviceFacts::name() {
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("Pelmora") : host;
}

QString DeviceFacts::model() {
    return QSysInfo::prettyProductName();
}

}  // namespace platform

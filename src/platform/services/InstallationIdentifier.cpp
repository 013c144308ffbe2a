/*
 * Reads the installation identifier from a text file in the sandbox's preferences folder, or makes
 * and saves a new one. A single process-wide mutex covers the whole read, check and write, so two
 * threads cannot each save a different identifier. A file whose contents are not an upper-case
 * UUID is replaced. When the file cannot be written, the first identifier made is kept in a static
 * and returned for the rest of the process.
 */
#include "platform/services/InstallationIdentifier.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

namespace platform {
namespace {

constexpr char kFileName[] = "device-id";
// Only this many bytes are read: enough for the 36-character identifier plus a trailing newline. A
// longer file is cut short and then fails the pattern.
constexpr qint64 kMaxFileBytes = 64;

QString newIdentifier() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Only upper-case hex matches, so a lower-case UUID edited in by hand is replaced rather than
// kept.
bool isIdentifier(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return form.match(text).hasMatch();
}

}  // namespace

QString InstallationIdentifier::value() {
    static std::mutex mutex;
    static QString processFallback;
    const std::lock_guard lock(mutex);

    const QString path = QDir(Sandbox::preferencesPath()).filePath(QString::fromLatin1(kFileName));
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromLatin1(existing.read(kMaxFileBytes)).trimmed();
        if (isIdentifier(text)) {
            return text;
        }
    }
    const QString identifier = newIdentifier();
    QDir().mkpath(Sandbox::preferencesPath());
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
    // old file rather than half an identifier.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) &&
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        file.write(identifier.toLatin1()) == identifier.size() && file.commit()) {
        return identifier;
    }
    // Each failing call makes a new identifier, so the first one is fixed here and logged once.
    if (processFallback.isEmpty()) {
        log(QStringLiteral("Error: cannot keep the installation identifier in %1").arg(path));
        processFallback = identifier;
    }
    return processFallback;
}

}  // namespace platform

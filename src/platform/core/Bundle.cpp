/*
 * Finds the package folder, resolves resource names inside it and serves texts from its strings
 * table. resourcePath is worked out again on each call from the environment and the filesystem.
 * pathForResource builds a relative path from the folder, name and type, refuses any path that
 * could leave the package, and returns it only when the file exists. localizedString loads
 * strings/en.json on first use and loads it again whenever the package folder changes.
 */
#include "platform/core/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/core/Log.h"

namespace platform {
namespace {

// Needs a non-empty path, so an unset build-tree macro cannot pass as a folder.
bool isDirectory(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// A relative path that stays inside the folder it is joined to.
bool isConfinedRelativePath(const QString& path) {
    // Empty counts as confined, so an empty directory argument passes.
    if (path.isEmpty()) {
        return true;
    }
    if (QDir::isAbsolutePath(path)) {
        return false;
    }
    // Only whole ".." components are refused: "a/../b" fails while "a/..b" passes.
    const QStringList components = path.split(QLatin1Char('/'));
    return !components.contains(QStringLiteral(".."));
}

}  // namespace

Bundle& Bundle::main() {
    static Bundle instance;
    return instance;
}

QString Bundle::resourcePath() const {
    // An environment override wins even when the folder does not exist; a relative value is taken
    // from the working directory.
    const QString overridden = qEnvironmentVariable("PELMORA_PACKAGE");
    if (!overridden.isEmpty()) {
        return QDir::cleanPath(QFileInfo(overridden).absoluteFilePath());
    }
    const QString buildTree = QStringLiteral(PELMORA_BUILD_PACKAGE_DIR);
    if (isDirectory(buildTree)) {
        return QDir::cleanPath(buildTree);
    }
    // applicationDirPath needs a QCoreApplication, so without one this candidate is skipped.
    if (QCoreApplication::instance()) {
        const QString besideExecutable = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                                         QStringLiteral("/../share/pelmora"));
        if (isDirectory(besideExecutable)) {
            return besideExecutable;
        }
    }
    // The last candidate is returned without checking that it exists.
    return QDir::cleanPath(QStringLiteral(PELMORA_INSTALL_PACKAGE_DIR));
}

QString Bundle::pathForResource(const QString& name, const QString& type) const {
    return pathForResource(name, type, QString());
}

QString Bundle::pathForResource(const QString& name, const QString& type,
                                const QString& directory) const {
    if (name.isEmpty()) {
        return QString();
    }
    QString extension = type;
    // ".png" and "png" give the same extension.
    if (extension.startsWith(QLatin1Char('.'))) {
        extension.remove(0, 1);
    }
    QString relative = extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
    if (!directory.isEmpty()) {
        relative = directory + QLatin1Char('/') + relative;
    }
    // The joined path is checked as well, because the type is never checked alone: name "icon"
    // with type "/../x" makes "icon./../x", which has a ".." component.
    if (!isConfinedRelativePath(name) || !isConfinedRelativePath(directory) ||
        !isConfinedRelativePath(relative)) {
        log(QStringLiteral("Error: refused resource path outside the package: %1").arg(relative));
        return QString();
    }
    const QString path = QDir::cleanPath(resourcePath() + QLatin1Char('/') + relative);
    // An empty result means either a refused path or a missing file.
    return QFileInfo::exists(path) ? path : QString();
}

QString Bundle::localizedString(const QString& key) {
    const QString package = resourcePath();
    // A changed resourcePath, for example a new PELMORA_PACKAGE, makes the table reload.
    if (!m_stringsLoaded || package != m_stringsPackagePath) {
        loadStrings(package);
    }
    return m_strings.value(key, key);
}

void Bundle::loadStrings(const QString& packagePath) {
    // Marked loaded before reading, so a missing or broken table is not read again until the
    // package folder changes; lookups then return the key itself.
    m_stringsLoaded = true;
    m_stringsPackagePath = packagePath;
    m_strings.clear();

    const QString path = packagePath + QStringLiteral("/strings/en.json");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("Error: cannot read the strings table %1: %2")
                .arg(path, file.errorString()));
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        log(QStringLiteral("Error: cannot parse the strings table %1: %2")
                .arg(path, error.errorString()));
        return;
    }
    if (!document.isObject()) {
        log(QStringLiteral("Error: the strings table %1 is not a JSON object").arg(path));
        return;
    }
    const QJsonObject table = document.object();
    // Entries that are not text are skipped one by one and the rest of the table is still loaded.
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it.value().isString()) {
            m_strings.insert(it.key(), it.value().toString());
        } else {
            log(QStringLiteral("Error: the strings table %1 has a non-text entry %2")
                    .arg(path, it.key()));
        }
    }
}

QString localizedString(const QString& key) {
    return Bundle::main().localizedString(key);
}

}  // namespace platform

/*
 * For the object's life, points the package variable at an empty folder inside a temporary folder
 * of its own, then puts back the former value or unsets the variable.
 */
#include "support/TemporaryPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

namespace {
const char* const kVariable = "PELMORA_PACKAGE";
}

// m_path is built from m_parent, so m_parent must stay declared before it and so be made first.
TemporaryPackage::TemporaryPackage()
    : m_path(m_parent.path() + QStringLiteral("/package")),
      m_previous(qgetenv(kVariable)),
      m_hadPrevious(qEnvironmentVariableIsSet(kVariable)) {
    if (m_parent.isValid()) {
        QDir().mkpath(m_path);
    }
    // The variable is set even when no folder could be made; isValid lets tests find that out.
    qputenv(kVariable, m_path.toUtf8());
}

TemporaryPackage::~TemporaryPackage() {
    if (m_hadPrevious) {
        qputenv(kVariable, m_previous);
    } else {
        qunsetenv(kVariable);
    }
}

bool TemporaryPackage::isValid() const {
    return m_parent.isValid() && QFileInfo(m_path).isDir();
}

QString TemporaryPackage::path() const {
    return m_path;
}

QString TemporaryPackage::parentPath() const {
    return m_parent.path();
}

QString TemporaryPackage::filePath(const QString& relative) const {
    return m_path + QLatin1Char('/') + relative;
}

bool TemporaryPackage::writeFile(const QString& relative, const QByteArray& bytes) const {
    const QString file = filePath(relative);
    // For "a/b.txt" this makes the package's "a" folder before the file is written.
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        return false;
    }
    QFile out(file);
    // A short write counts as a failure.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

}  // namespace testsupport

// Points PELMORA_PACKAGE at a fresh, empty package folder while alive and puts the previous
// value (or its absence) back when it goes. The package sits inside a temporary folder of its
// own, so tests can also place files just outside it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TemporaryPackage {
public:
    TemporaryPackage();
    ~TemporaryPackage();
    TemporaryPackage(const TemporaryPackage&) = delete;
    TemporaryPackage& operator=(const TemporaryPackage&) = delete;

    // False when the temporary folder could not be made.
    bool isValid() const;
    QString path() const;
    // The folder holding the package, outside what the package may reach.
    QString parentPath() const;
    QString filePath(const QString& relative) const;
    // Writes bytes to a file of the package, making its folders first.
    bool writeFile(const QString& relative, const QByteArray& bytes) const;

private:
    QTemporaryDir m_parent;
    QString m_path;
    QByteArray m_previous;
    bool m_hadPrevious;
};

}  // namespace testsupport

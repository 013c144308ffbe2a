/*
 * Walks every .cpp and .h file under the root, subfolders included, and keeps the root-relative
 * paths of those whose whole text matches the pattern, sorted.
 */
#include "support/SourceFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace testsupport {

QStringList sourcesMatching(const QString& root, const QRegularExpression& pattern) {
    QStringList found;
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        // A file that cannot be opened is left out without any report.
        if (file.open(QIODevice::ReadOnly) &&
            pattern.match(QString::fromUtf8(file.readAll())).hasMatch()) {
            found << QDir(root).relativeFilePath(path);
        }
    }
    found.sort();
    return found;
}

}  // namespace testsupport

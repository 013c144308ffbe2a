/*
 * Finds one of the program's own modules and loads it with dlopen: modulePath tries the build
 * tree, then lib/pelmora beside the executable, then the installed path, and open turns a failed
 * load into the loader's message.
 */
#include "platform/core/SharedLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace platform {

QString SharedLibrary::modulePath(const QString& builtPath, const QString& installedPath) {
    if (QFileInfo(builtPath).isFile()) {
        return builtPath;
    }
    // applicationDirPath needs the application object, so without one the place beside the
    // executable is not tried.
    if (QCoreApplication::instance() != nullptr) {
        const QString beside = QCoreApplication::applicationDirPath() +
                               QStringLiteral("/../lib/pelmora/") + QFileInfo(builtPath).fileName();
        if (QFileInfo(beside).isFile()) {
            return beside;
        }
    }
    return installedPath;
}

void* SharedLibrary::open(const QString& path, QString& error) {
    void* library = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* message = ::dlerror();
        error = message != nullptr ? QString::fromLocal8Bit(message) : QStringLiteral("not found");
    }
    return library;
}

}  // namespace platform

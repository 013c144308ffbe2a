#include "platform/core/SharedLibrary.h"

#include <QFile>

namespace platform {

void* SharedLibrary::open(const QString& path, QString& error) {
    void* library = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* message = ::dlerror();
        error = message != nullptr ? QString::fromLocal8Bit(message) : QStringLiteral("not found");
    }
    return library;
}

}  // namespace platform

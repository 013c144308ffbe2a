#include "shell/storage/SandboxPaths.h"

#include "platform/core/Sandbox.h"

namespace {

QString appendComponent(const QString& folder, const QString& name) {
    qsizetype start = 0;
    while (start < name.size() && name[start] == QLatin1Char('/')) {
        ++start;
    }
    return start == name.size() ? folder : folder + QLatin1Char('/') + name.mid(start);
}

}  // namespace

QString SandboxPaths::dataFilePath(const QString& relativePath) {
    return appendComponent(platform::Sandbox::documentsPath(), relativePath);
}

QString SandboxPaths::dataCacheFilePath(const QString& relativePath) {
    return appendComponent(platform::Sandbox::cachesPath(), relativePath);
}

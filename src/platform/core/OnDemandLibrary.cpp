/*
 * Opens a shared library and stores each named symbol's address in its table member, collecting
 * every missing name into one error. A failed open and a missing function both end in the same
 * single log line and a false result.
 */
#include "platform/core/OnDemandLibrary.h"

#include <QStringList>

#include <dlfcn.h>

#include "platform/core/Log.h"
#include "platform/core/SharedLibrary.h"

namespace platform {

bool openLibraryAndBind(const QString& description, const QString& path,
                        const LibrarySymbols& symbols, QString& error) {
    error.clear();
    void* library = SharedLibrary::open(path, error);
    if (library != nullptr) {
        // Every missing name at once, so one log line tells the whole story.
        QStringList missing;
        for (const LibrarySymbol& symbol : symbols) {
            void* address = ::dlsym(library, symbol.name());
            if (address == nullptr) {
                missing << QLatin1String(symbol.name());
            } else {
                symbol.bind(address);
            }
        }
        if (missing.isEmpty()) {
            return true;
        }
        error = QStringLiteral("no function %1").arg(missing.join(QStringLiteral(", ")));
    }
    // Reached when the open failed, with the loader's message in error, and when any function was
    // missing.
    log(QStringLiteral("Error: %1 %2 cannot be used: %3").arg(description, path, error));
    return false;
}

}  // namespace platform

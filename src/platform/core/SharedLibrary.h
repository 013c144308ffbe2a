// Opening a shared library when its first user needs it, rather than with every start of the
// process: the handle and the functions found in it stay valid until the process ends.
#pragma once

#include <QString>

#include <dlfcn.h>

namespace platform {

class SharedLibrary {
public:
    SharedLibrary() = delete;

    // Where one of our own modules is: `builtPath` when the build tree holds it (tests, benchmarks
    // and runs from the build tree), else the file of that name in ../lib/pelmora beside the
    // running executable (a relocated installation), else `installedPath` (the install prefix's).
    [[nodiscard]] static QString modulePath(const QString& builtPath, const QString& installedPath);

    // The library at `path` (or found by its file name), loaded with its functions bound now and
    // kept out of the global symbol table; null, with the loader's message in `error`, when it
    // cannot be loaded.
    static void* open(const QString& path, QString& error);

    // Points `function` at the library's function `name`; false (and `error` set) when the
    // library has none of that name.
    template <typename Function>
    static bool resolve(void* library, const char* name, Function& function, QString& error) {
        function = reinterpret_cast<Function>(::dlsym(library, name));
        if (function == nullptr) {
            error = QStringLiteral("no function %1").arg(QLatin1String(name));
        }
        return function != nullptr;
    }
};

}  // namespace platform

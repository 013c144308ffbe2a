// OnDemandLibrary: a table of functions from a shared library that is opened when its first user
// needs it rather than with every start of the process (libcrypto, libcurl, our own modules).
// Made as a function-local static, it opens the library (by soname or path) on the first call and
// points each member of the table at the function of its name; the table then stays valid until
// the process ends. When the library or any of the functions is missing, one log line names the
// library and everything missing, and table() answers null with that reason in error().
// Construction is thread-safe as a function-local static; the object is read-only afterwards.
//
//     struct Curl { decltype(&curl_easy_init) easyInit = nullptr; };
//     const Curl* curl() {
//         static const platform::OnDemandLibrary<Curl> library(
//             QStringLiteral("the transfer library"), QStringLiteral("libcurl.so.4"),
//             [](Curl& f) { return platform::LibrarySymbols{{"curl_easy_init", f.easyInit}}; });
//         return library.table();
//     }
#pragma once

#include <QString>

#include <functional>
#include <type_traits>
#include <vector>

namespace platform {

// One function a table needs: its name in the library and the member that receives it.
class LibrarySymbol {
public:
    template <typename Function>
    LibrarySymbol(const char* name, Function& function)
        : m_name(name),
          m_bind([&function](void* address) { function = reinterpret_cast<Function>(address); }) {
        static_assert(
            std::is_pointer_v<Function> && std::is_function_v<std::remove_pointer_t<Function>>,
            "a table member is a function pointer");
    }

    const char* name() const { return m_name; }
    void bind(void* address) const { m_bind(address); }

private:
    const char* m_name;
    std::function<void(void*)> m_bind;
};

using LibrarySymbols = std::vector<LibrarySymbol>;

// Opens `path` and binds every symbol. False, with `error` set and one line logged naming
// `description`, `path` and what is missing, when the library or a function cannot be found; the
// members of the functions that were found are bound all the same, so callers must not use them.
[[nodiscard]] bool openLibraryAndBind(const QString& description, const QString& path,
                                      const LibrarySymbols& symbols, QString& error);

template <typename Table>
class OnDemandLibrary {
public:
    // `description` names the library in the log line ("the cryptography library").
    OnDemandLibrary(const QString& description, const QString& path,
                    const std::function<LibrarySymbols(Table&)>& symbols) {
        m_loaded = openLibraryAndBind(description, path, symbols(m_table), m_error);
    }
    OnDemandLibrary(const OnDemandLibrary&) = delete;
    OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

    // The bound table; null when the library or one of its functions is missing.
    [[nodiscard]] const Table* table() const { return m_loaded ? &m_table : nullptr; }
    // Why table() is null: the loader's message or the missing functions; empty when it is not.
    [[nodiscard]] const QString& error() const { return m_error; }

private:
    Table m_table{};
    bool m_loaded = false;
    QString m_error;
};

}  // namespace platform

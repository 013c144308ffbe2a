// Creating objects by class name: stands in for the phone runtime's class lookup by name, which
// screens use to open a tool screen whose class name is data. Each class is registered
// explicitly at start-up (a static library drops self-registering static initialisers).
// It does not know class hierarchies or call anything but the registered factory.
#pragma once

#include <QObject>
#include <QString>

#include <concepts>
#include <functional>

namespace platform {

class ClassRegistry {
public:
    using Factory = std::function<QObject*()>;

    ClassRegistry() = delete;

    // A second registration of a name replaces the first (with a log line).
    static void registerClass(const QString& name, Factory factory);

    template <class T>
    requires std::derived_from<T, QObject> && std::default_initializable<T>
    static void registerClass(const QString& name) {
        registerClass(name, [] { return new T; });
    }

    // A new object the caller owns, or nullptr (and a log line) for an unknown name.
    [[nodiscard]] static QObject* create(const QString& name);
    static bool contains(const QString& name);
};

}  // namespace platform

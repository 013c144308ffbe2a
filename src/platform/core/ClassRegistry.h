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

    // A new T the caller owns, made by the factory registered under `name`. nullptr, with the one
    // log line "Not available yet: <name>", when no class of that name is registered, its factory
    // made nothing, or what it made is no T (that object is deleted).
    template <class T>
    requires std::derived_from<T, QObject>
    [[nodiscard]] static T* create(const QString& name) {
        QObject* object = contains(name) ? create(name) : nullptr;
        if (auto* typed = qobject_cast<T*>(object)) {
            return typed;
        }
        delete object;
        logNotAvailable(name);
        return nullptr;
    }

private:
    static void logNotAvailable(const QString& name);
};

}  // namespace platform

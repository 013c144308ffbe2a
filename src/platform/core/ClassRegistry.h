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

    // What a typed create does when it has no T to give: say so in the log, or nothing (for a
    // caller that goes through names some of which may not be built).
    enum class IfMissing { Log, Quiet };

    // A new T the caller owns, made by the factory registered under `name`. nullptr, with the one
    // log line "Not available yet: <name>" (none when Quiet), when no class of that name is
    // registered, its factory made nothing, or what it made is no T (that object is deleted).
    template <class T>
    requires std::derived_from<T, QObject>
    [[nodiscard]] static T* create(const QString& name, IfMissing ifMissing = IfMissing::Log) {
        QObject* object = contains(name) ? create(name) : nullptr;
        if (auto* typed = qobject_cast<T*>(object)) {
            return typed;
        }
        delete object;
        if (ifMissing == IfMissing::Log) {
            logNotAvailable(name);
        }
        return nullptr;
    }

private:
    static void logNotAvailable(const QString& name);
};

}  // namespace platform

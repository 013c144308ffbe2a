/*
 * Keeps one process-wide table from class name to factory, guarded by a mutex. Registration and
 * lookup lock it briefly; create copies the factory out and calls it after unlocking.
 */
#include "platform/core/ClassRegistry.h"

#include <QHash>

#include <mutex>

#include "platform/core/Log.h"

namespace platform {
namespace {

// Built on first use by registry(), so registrations made during static initialisation find it
// ready.
struct Registry {
    std::mutex mutex;
    QHash<QString, ClassRegistry::Factory> factories;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

void ClassRegistry::registerClass(const QString& name, Factory factory) {
    if (name.isEmpty() || !factory) {
        log(QStringLiteral("Error: registerClass needs a name and a factory (%1)").arg(name));
        return;
    }
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    if (r.factories.contains(name)) {
        log(QStringLiteral("The class %1 was registered again; the new factory wins").arg(name));
    }
    r.factories.insert(name, std::move(factory));
}

QObject* ClassRegistry::create(const QString& name) {
    Factory factory;
    {
        Registry& r = registry();
        const std::lock_guard lock(r.mutex);
        // An unknown name gives an empty Factory, handled below.
        factory = r.factories.value(name);
    }
    if (!factory) {
        log(QStringLiteral("Error: no class named %1 is registered").arg(name));
        return nullptr;
    }
    return factory();  // outside the lock: a constructor may create other registered classes
}

void ClassRegistry::logNotAvailable(const QString& name) {
    log(QStringLiteral("Not available yet: %1").arg(name));
}

bool ClassRegistry::contains(const QString& name) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    return r.factories.contains(name);
}

}  // namespace platform

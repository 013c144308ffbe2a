/*
 * On destruction, restores every variable changed through set or unset to its state before the
 * first change.
 */
#include "support/ScopedEnvironment.h"

#include <QtGlobal>

#include <algorithm>

namespace testsupport {

ScopedEnvironment::~ScopedEnvironment() {
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->wasSet) {
            qputenv(it->name.constData(), it->value);
        } else {
            qunsetenv(it->name.constData());
        }
    }
}

void ScopedEnvironment::remember(const char* name) {
    // Only the first change of a name is saved, so setting a variable twice still restores the
    // value from before both.
    const bool known = std::any_of(m_saved.cbegin(), m_saved.cend(),
                                   [name](const Saved& saved) { return saved.name == name; });
    if (!known) {
        m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    }
}

void ScopedEnvironment::set(const char* name, const QByteArray& value) {
    remember(name);
    qputenv(name, value);
}

void ScopedEnvironment::unset(const char* name) {
    remember(name);
    qunsetenv(name);
}

}  // namespace testsupport

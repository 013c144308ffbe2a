/*
 * Resolves a named setting from the environment, then user defaults, then the compiled value; an
 * empty value at any step falls through.
 */
#include "platform/services/BuildSetting.h"

#include "platform/core/UserDefaults.h"

namespace platform {

QString BuildSetting::value(const char* name, const char* compiledValue) {
    const QString fromEnvironment = qEnvironmentVariable(name);
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    const QString fromDefaults = UserDefaults::standard().stringForKey(QString::fromLatin1(name));
    if (!fromDefaults.isEmpty()) {
        return fromDefaults;
    }
    return QString::fromUtf8(compiledValue);
}

}  // namespace platform

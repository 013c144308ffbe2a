/*
 * Registers, under each given name, a factory that returns nullptr instead of a screen.
 */
#include "support/ScreenStandIns.h"

#include <QStringList>

namespace testsupport {

void unregisterScreens(const QStringList& names) {
    for (const QString& name : names) {
        platform::ClassRegistry::registerClass(name, []() -> QObject* { return nullptr; });
    }
}

}  // namespace testsupport

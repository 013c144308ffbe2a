/*
 * Backs the scripted test sharer with two process-wide tables: the scripts by class name, which
 * the factories that setScripts registers read, and the log of sends that every instance appends
 * to. send() checks the item, then counts and logs the send and reports its start at once. It
 * plays the scripted outcome on a later turn of the event loop.
 */
#include "share/ScriptedSharer.h"

#include <QTimer>

#include "platform/core/ClassRegistry.h"
#include "share/container/SharersContainerService.h"

namespace {

// A function-local static, so the table exists before any factory reads it. Each factory looks its
// name up only when it builds, so a later setScripts changes what factories already registered
// will build.
QMap<QString, ScriptedSharer::Script>& scripts() {
    static QMap<QString, ScriptedSharer::Script> table;
    return table;
}

}  // namespace

ScriptedSharer::ScriptedSharer(const QString& name, Script script, QObject* parent)
    : PstSharer(parent), m_name(name), m_script(std::move(script)) {}

QStringList& ScriptedSharer::sendLog() {
    static QStringList log;
    return log;
}

void ScriptedSharer::setScripts(const QMap<QString, Script>& table) {
    scripts() = table;
    // Every time: a test that registered the application's screens since has put the real
    // sharers back under these names.
    for (const QString& name : SharersContainerService::sharerClassNames()) {
        // The lambda captures the name by value; a name absent from the table builds nullptr.
        platform::ClassRegistry::registerClass(name, [name]() -> QObject* {
            const auto found = scripts().constFind(name);
            return found == scripts().constEnd() ? nullptr : new ScriptedSharer(name, *found);
        });
    }
    SharersContainerService::getInstance()->setBNew(true);
}

bool ScriptedSharer::send() {
    // An item that fails validation reports the base's last error, and the send is neither counted
    // nor logged.
    if (!validateItem()) {
        sendDidFailWithError(lastError());
        return false;
    }
    ++m_sendCount;
    sendLog().append(m_name + QStringLiteral(": ") + item().title);
    sendDidStart();
    // A zero-delay timer with this as context: the outcome arrives after send() returns true, and
    // never if the sharer is destroyed first.
    QTimer::singleShot(0, this, [this] {
        switch (m_script.outcome) {
            case Outcome::Finish:
                sendDidFinish();
                break;
            case Outcome::Fail:
                sendDidFailWithError(m_name + QStringLiteral(" refused"));
                break;
            case Outcome::FailAndStop:
                sendDidFailWithErrorShouldReloginShouldStop(m_name + QStringLiteral(" refused"),
                                                            false, true);
                break;
            case Outcome::Cancel:
                sendDidCancel();
                break;
            // Silent reports nothing, so the send stays started with no end.
            case Outcome::Silent:
                break;
            case Outcome::FinishTwice:
                sendDidFinish();
                sendDidFinish();
                break;
        }
    });
    return true;
}

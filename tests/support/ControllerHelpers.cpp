/*
 * Writes each life-cycle callback of a named controller as "name.event" into a log the test owns,
 * and counts how often the view loads.
 */
#include "support/ControllerHelpers.h"

namespace testsupport {

RecordingController::RecordingController(const QString& name, QStringList* log, QObject* parent)
    : ViewController(parent), m_name(name), m_log(log) {
    setTitle(name);
}

// With a null log nothing is recorded, but the load count still rises.
void RecordingController::record(const char* event) {
    if (m_log) {
        m_log->append(m_name + QLatin1Char('.') + QLatin1String(event));
    }
}

void RecordingController::viewDidLoad() {
    ++m_loads;
    record("load");
}

void RecordingController::viewWillAppear(bool) {
    record("willAppear");
}
void RecordingController::viewDidAppear(bool) {
    record("didAppear");
}
void RecordingController::viewWillDisappear(bool) {
    record("willDisappear");
}
void RecordingController::viewDidDisappear(bool) {
    record("didDisappear");
}

}  // namespace testsupport

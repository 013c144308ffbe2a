// Waiting in a benchmark for work the event loop finishes (saves, imports, thumbnails).
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace benchsupport {

// Serves events until `done` answers true; false when `ms` passed first.
template <typename Done>
bool waitFor(Done done, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace benchsupport

// isMainThread(): whether the caller runs on the main thread, the one the screens, the database
// and the notifications run on, and the one a picture from another host is never decoded on.
//
// The main thread is the process's first thread, where main() runs and the application object is
// made (Qt's windows need it made there). So it stays the main thread before the application object
// exists and after it has gone, not only while it lives: asking the application object for its
// thread answers nothing while it is being made or destroyed, and the main thread would pass for a
// worker then (a picture decoded on it; what it began before taken for another thread's). Any
// thread; it takes no lock.
#pragma once

namespace platform {

[[nodiscard]] bool isMainThread();

}  // namespace platform

#include "platform/core/MainThread.h"

#include <unistd.h>

namespace platform {

bool isMainThread() {
    // The first thread's identifier is the process's own.
    return ::gettid() == ::getpid();
}

}  // namespace platform

// Monotonic time that tests can replace: a class whose rules depend on elapsed time takes a
// Clock and uses the system's steady clock unless given another, so tests set the time instead
// of waiting for it.
#pragma once

#include <chrono>
#include <functional>

namespace platform {

using Clock = std::function<std::chrono::steady_clock::time_point()>;

inline Clock steadyClock() {
    return [] { return std::chrono::steady_clock::now(); };
}

}  // namespace platform

// Service endpoints and client credentials: each is a build setting (a CMake cache variable
// compiled in) that the environment variable or user-defaults key of the same name overrides at
// run time, so tests and installations can point the application elsewhere without rebuilding.
// Values are never logged.
#pragma once

#include <QString>

namespace platform {

class BuildSetting {
public:
    // The environment variable `name` when set and not empty, else the user default `name` when
    // not empty, else `compiledValue`.
    static QString value(const char* name, const char* compiledValue);
};

}  // namespace platform

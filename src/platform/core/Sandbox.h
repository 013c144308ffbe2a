// The application's sandbox: stands in for the phone's per-application home folder. One root
// holds Documents/, Library/Caches/, Library/Preferences/ and tmp/. The root is $PELMORA_HOME when
// set and not empty (tests point it at a fresh folder), else <XDG data folder>/pelmora. The
// environment is read on every call, so changing $PELMORA_HOME moves every path at once.
// It does not confine file access, clean tmp/ or purge caches.
#pragma once

#include <QString>

namespace platform {

class Sandbox {
public:
    Sandbox() = delete;

    static QString root();
    static QString documentsPath();
    static QString cachesPath();       // Library/Caches
    static QString preferencesPath();  // Library/Preferences
    static QString tmpPath();

    // Creates the four folders when missing; false (and a log line) when one cannot be made.
    [[nodiscard]] static bool ensureFolders();
};

}  // namespace platform

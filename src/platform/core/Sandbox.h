// The application's sandbox: stands in for the phone's per-application home folder. One root
// holds Documents/, Library/Caches/, Library/Preferences/ and tmp/. The root is $PELMORA_HOME when
// set and not empty (tests point it at a fresh folder), else <XDG data folder>/pelmora. The
// environment is read on every call, so changing $PELMORA_HOME moves every path at once.
// The sandbox is its user's alone: folders 0700, files 0600 (ensureFolders sees to what exists;
// the process's umask to what comes later).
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

    // Creates the four folders when missing and takes group and other access away from the root
    // and everything under it, which installations made before left readable to every account.
    // Links are not followed; a shared folder (sticky bit, as /tmp) and what it holds are left
    // alone, and so is a root that is the file system's root or the home folder. One stat per
    // entry, a chmod only where access must go. False (and a log line) when a folder cannot be
    // made or an entry cannot be tightened.
    [[nodiscard]] static bool ensureFolders();
    // The halves of ensureFolders, for a start that takes the walk off its main thread: the
    // folders made, the root and the four folders (with Library) closed at once, the walk over
    // everything (one stat per entry) beside the launch. Entries removed while the walk runs are
    // passed over.
    enum class Depth { TopFolders, Everything };
    [[nodiscard]] static bool makeFolders();
    [[nodiscard]] static bool restrictToOwner(Depth depth = Depth::Everything);
    // The walk over everything, unless one already closed every entry of this sandbox: such a
    // walk is noted (Library/Caches/owner-only), since what the application makes afterwards is
    // its user's alone already (the process's umask, files written owner-only). Without the
    // note, or after a walk that left something open, the next call walks again.
    [[nodiscard]] static bool restrictToOwnerOnce();
};

}  // namespace platform

// The identifier by which this installation introduces itself to the maker's servers: a random
// UUID made on first use and kept in the sandbox (Library/Preferences/device-id, owner-only), so
// it stays the same across launches, differs between installations and says nothing about the
// machine. Nothing of the hardware (addresses, serial numbers, host name) goes into it.
// Any thread.
#pragma once

#include <QString>

namespace platform {

class InstallationIdentifier {
public:
    InstallationIdentifier() = delete;

    // Upper-case UUID text (36 characters). When the sandbox cannot keep it, a random identifier
    // for this process only (logged once).
    [[nodiscard]] static QString value();
};

}  // namespace platform

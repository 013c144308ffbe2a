// Facts about this device, standing in for the phone's device record: a stable identifier, the
// device's name and its model text. The identifier is a UUID made on first use and kept in the
// sandbox (Library/Preferences/device-id, owner-only), so it stays the same across launches and
// differs between installations. Any thread.
// Not reproduced: the system version, battery, orientation, interface idiom.
#pragma once

#include <QString>

namespace platform {

class DeviceFacts {
public:
    DeviceFacts() = delete;

    // Upper-case UUID text (36 characters). Falls back to a per-process identifier (with a log
    // line) when the sandbox cannot keep it.
    static QString uniqueIdentifier();
    static QString name();   // the host name
    static QString model();  // the operating system's name and version
};

}  // namespace platform

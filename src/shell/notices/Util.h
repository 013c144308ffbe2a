// Small helpers of the recommended-applications pieces.
#pragma once

#include <QString>

class Util {
public:
    Util() = delete;

    // Whether the host (or a URL's host) is reachable now: the platform's reachability status
    // is anything but "not reachable". Nothing is sent.
    [[nodiscard]] static bool isReachable(const QString& hostName);
};

/*
 * Turns the platform reachability status into a yes-or-no answer: any status other than
 * NotReachable counts as reachable.
 */
#include "shell/notices/Util.h"

#include "platform/services/NetworkReachability.h"

bool Util::isReachable(const QString& hostName) {
    using platform::NetworkReachability;
    return NetworkReachability::currentReachabilityStatus(hostName) !=
           NetworkReachability::Status::NotReachable;
}

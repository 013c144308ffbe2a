// Keeps a test process's requests on this machine: once installed, every request that Qt's
// network access is asked to make to a host other than 127.0.0.1, ::1 or localhost fails the
// running test (naming the host, never the rest of the address) and is sent to a closed local
// port instead, so it fails without leaving the machine.
#pragma once

namespace testsupport {

void installLoopbackOnlyNetwork();

}  // namespace testsupport

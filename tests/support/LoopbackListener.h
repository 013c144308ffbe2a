// A listening TCP socket on 127.0.0.1 at a port the system picks, for the tests' own servers.
#pragma once

namespace testsupport {

// The listening socket (close-on-exec), its port in `port`; -1 when none could be made.
int listenOnLoopback(int& port, int backlog = 64);

}  // namespace testsupport

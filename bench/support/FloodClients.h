// The two sides of a flood, as a stranger runs them against a server on 127.0.0.1, each meant to
// run in a process of its own (the flood benchmark starts itself again for each):
//   - runFlood: `addresses` loopback addresses (127.0.0.<2 + i>; Linux routes all of 127/8 to the
//     loopback interface), `perAddress` connections each, for `lasting`:
//       Closing: each sends a request that asks the server to close ("Connection: close") with its
//       connection, reads the answer to its end and connects again at once;
//       Idle: each sends nothing, holds its connection `hold` from its opening (whatever the server
//       did meanwhile), closes it and connects again at once, so they come back in waves;
//   - runBystander: one request at a time from an address of its own, `tries` times, each on a new
//     connection, sent `sendAfter` after the connection opened (0: with it); a try is missed when
//     the server closes it unanswered or does not answer within 5 s. Prints one line per try and
//     a last line "tries <n> misses <m>".
#pragma once

#include <QtGlobal>

#include <chrono>
#include <string>

namespace benchsupport {

struct FloodOptions {
    enum class Kind { Closing, Idle };
    quint16 port = 0;
    Kind kind = Kind::Closing;
    int addresses = 250;
    int perAddress = 8;
    std::chrono::milliseconds hold{3000};
    std::chrono::milliseconds lasting{10000};
};

struct BystanderOptions {
    quint16 port = 0;
    std::string address = "127.0.1.10";
    std::chrono::milliseconds sendAfter{0};
    int tries = 20;
    std::chrono::milliseconds between{100};
};

// Both return the process's exit status.
int runFlood(const FloodOptions& options);
int runBystander(const BystanderOptions& options);

}  // namespace benchsupport

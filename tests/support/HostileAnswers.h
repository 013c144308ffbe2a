// Answers a hostile server gives, for the fakes' handlers (cpp-httplib): a body that never ends,
// one that trickles a byte at a time, one whose Content-Length promises far more than it sends.
// What each answer managed to hand to its socket is added to a counter, so a test can bound what
// the client let in. Every answer ends when its server stops.
#pragma once

#include <atomic>
#include <chrono>
#include <string>

class LoopbackHttpServer;

namespace httplib {
struct Response;
}

namespace testsupport {

enum class Hostility {
    Endless,     // chunked, 16 KiB pieces as fast as the client takes them
    Trickle,     // chunked, one byte every `every`
    HugeLength,  // Content-Length of kHugeLength, then a byte every `every`
    // 401 with a Basic challenge and a body like Endless's: a network layer that takes a
    // challenge's body whole before it tells anyone takes it all.
    EndlessChallenge,
    // A Content-Length of 100 on a chunked body like Endless's (the chunks decide where it ends):
    // a reader that takes the length at the head reads a body that never ends.
    EndlessUnderASmallLength,
};

inline constexpr long long kHugeLength = 1LL << 30;

void answerHostile(httplib::Response& response, Hostility hostility,
                   const LoopbackHttpServer& server, std::atomic<long long>& sent,
                   std::chrono::milliseconds every = std::chrono::milliseconds(200),
                   const std::string& contentType = "application/octet-stream");

}  // namespace testsupport

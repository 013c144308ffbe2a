/*
 * Builds the hostile bodies as httplib content providers, which run after the handler returns and
 * write through a DataSink. Each provider checks the server's stopping flag, so no answer outlives
 * its server. The challenge and small-length cases add their headers and fall through to the
 * endless provider.
 */
#include "support/HostileAnswers.h"

#include <httplib.h>

#include <thread>

#include "LoopbackHttpServer.h"

namespace testsupport {
namespace {

// Waits `every`, looking now and then whether the server stops; false when it does.
bool pause(const LoopbackHttpServer& server, std::chrono::milliseconds every) {
    // Sleeps in 20 ms steps so a stop is seen within about 20 ms; e.g. every = 200 ms gives about
    // ten checks.
    const auto until = std::chrono::steady_clock::now() + every;
    while (std::chrono::steady_clock::now() < until) {
        if (server.isStopping()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Checked once more so that a stop arriving during the last sleep still ends the answer.
    return !server.isStopping();
}

}  // namespace

void answerHostile(httplib::Response& response, Hostility hostility,
                   const LoopbackHttpServer& server, std::atomic<long long>& sent,
                   std::chrono::milliseconds every, const std::string& contentType) {
    // Raw pointers are captured because the providers run after this call returns, so the server
    // and counter must outlive the response.
    const LoopbackHttpServer* owner = &server;
    std::atomic<long long>* counter = &sent;
    switch (hostility) {
        case Hostility::EndlessChallenge:
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"pelmora\"");
            [[fallthrough]];
        case Hostility::EndlessUnderASmallLength:
            // Only this case sets a length; the challenge case falls through here without one.
            if (hostility == Hostility::EndlessUnderASmallLength) {
                response.set_header("Content-Length", "100");
            }
            [[fallthrough]];
        case Hostility::Endless:
            response.set_chunked_content_provider(
                contentType, [owner, counter](size_t, httplib::DataSink& sink) {
                    static const std::string piece(16 * 1024, 'x');
                    // A write the sink refuses, as when the client has gone, ends the body; bytes
                    // are counted only after the sink has taken them.
                    if (owner->isStopping() || !sink.write(piece.data(), piece.size())) {
                        return false;
                    }
                    *counter += static_cast<long long>(piece.size());
                    return true;
                });
            return;
        case Hostility::Trickle:
            response.set_chunked_content_provider(
                contentType, [owner, counter, every](size_t, httplib::DataSink& sink) {
                    if (!pause(*owner, every) || !sink.write("x", 1)) {
                        return false;
                    }
                    *counter += 1;
                    return true;
                });
            return;
        case Hostility::HugeLength:
            // The declared 1 GiB becomes the Content-Length header, while only one byte per pause
            // follows.
            response.set_content_provider(
                static_cast<size_t>(kHugeLength), contentType,
                [owner, counter, every](size_t, size_t, httplib::DataSink& sink) {
                    if (!pause(*owner, every) || !sink.write("x", 1)) {
                        return false;
                    }
                    *counter += 1;
                    return true;
                });
            return;
    }
}

}  // namespace testsupport

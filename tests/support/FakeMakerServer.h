// A fake of the maker's servers for tests: a real HTTP server (cpp-httplib) on 127.0.0.1 at a
// free port, on a thread of its own, that answers GET requests with the answers a test set and
// records every request (path, decoded parameters, raw target). Unset paths answer 404. Answers
// wait while its gate holds them (a slow server). Requests are answered on the server's thread;
// set answers before the application asks. It listens once constructed and stops when
// destroyed, at any moment (LoopbackHttpServer).
#pragma once

#include <QString>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "support/FakeMapServices.h"

namespace testsupport {

class FakeMakerServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
    };
    struct Request {
        std::string path;
        std::map<std::string, std::string> params;
        std::string target;  // as sent, still percent-encoded
    };

    FakeMakerServer();
    ~FakeMakerServer();
    FakeMakerServer(const FakeMakerServer&) = delete;
    FakeMakerServer& operator=(const FakeMakerServer&) = delete;

    bool isListening() const { return m_http.isListening(); }
    // "http://127.0.0.1:<port>".
    QString baseUrl() const { return m_http.baseUrl(); }

    // Answers GETs of `path` whose "c" parameter is `command` (any "c" when empty).
    void answer(const std::string& path, const std::string& command, Answer answer);
    std::vector<Request> requests() const;
    // Holds the answers back (recorded as they arrive) until released or the server stops.
    AnswerGate& gate() { return m_gate; }
    // Requests of `path` with that "c" parameter (any when empty).
    int requestCount(const std::string& path, const std::string& command = {}) const;

private:
    mutable std::mutex m_mutex;
    AnswerGate m_gate;
    std::map<std::pair<std::string, std::string>, Answer> m_answers;
    std::vector<Request> m_requests;
    // Last, so it stops before the answers its handler reads go.
    LoopbackHttpServer m_http;
};

}  // namespace testsupport

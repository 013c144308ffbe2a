// What the tests script on a fake service beside its normal answers: a path answered with a given
// status and body, or never answered; the requests counted by path; and the problems the service
// found in requests (bad signatures, malformed bodies, wrong credentials). Any thread.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"

namespace httplib {
struct Request;
struct Response;
class Server;
}  // namespace httplib

class FakeServiceScript {
public:
    // Answers `path` with this status and body instead of the normal answer.
    void answer(const std::string& path, int status, const std::string& body,
                const std::string& contentType = "application/json");
    // `path` never answers until the service stops, or until released.
    void hang(const std::string& path);
    // The requests held on `path` go on to their answers, and later ones are answered at once.
    void release(const std::string& path);

    // Counts the request. True when it was taken care of here: answered as scripted, or held
    // until `server` stops (a request released goes on to be answered as scripted or normally).
    bool intercept(const std::string& path, httplib::Response& response,
                   const LoopbackHttpServer& server);

    // Has `server` hand multipart bodies to the handlers unread, as request.body, so that the
    // fakes read them strictly themselves (cpp-httplib 0.11 always runs its own, lenient, parser
    // on them). contentType() gives such a request's own Content-Type.
    static void readMultipartRaw(httplib::Server& server);
    static std::string contentType(const httplib::Request& request);

    void problem(const std::string& text);
    std::vector<std::string> problems() const;
    int requestCount(const std::string& path) const;

private:
    struct Answer {
        int status;
        std::string body;
        std::string contentType;
    };
    mutable std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    std::vector<std::string> m_hanging;
    std::vector<std::string> m_problems;
    std::map<std::string, int> m_counts;
};

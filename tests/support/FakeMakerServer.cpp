/*
 * Runs a loopback HTTP server whose single GET handler records each request under a mutex, waits
 * at the gate, then answers from a table keyed by path and "c" parameter. Tests set answers and
 * read the recorded requests from their own thread, so every access to the table and the log takes
 * the mutex.
 */
#include "support/FakeMakerServer.h"

#include <httplib.h>

namespace testsupport {

FakeMakerServer::FakeMakerServer() {
    // The pattern ".*" sends every GET path here; the table, not the routes, decides the answer.
    m_http.http().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Request seen;
        seen.path = request.path;
        for (const auto& [name, value] : request.params) {
            seen.params[name] = value;
        }
        seen.target = request.target;
        const std::string command =
            request.has_param("c") ? request.get_param_value("c") : std::string();
        {
            // Recorded before the gate, so requests that the gate holds already show in
            // requests().
            const std::lock_guard lock(m_mutex);
            m_requests.push_back(seen);
        }
        // No lock is held while the gate waits, so tests can still set answers and read requests
        // during the hold; the answer is looked up only after release.
        m_gate.pass(m_http);
        const std::lock_guard lock(m_mutex);
        // An exact command match wins over the entry with an empty command. A request without "c"
        // looks up the empty command and so finds only that catch-all entry.
        auto it = m_answers.find({request.path, command});
        if (it == m_answers.end()) {
            it = m_answers.find({request.path, std::string()});
        }
        if (it == m_answers.end()) {
            response.status = 404;
            return;
        }
        response.status = it->second.status;
        response.set_content(it->second.body, it->second.contentType.c_str());
    });
    // A failed start shows as isListening() false, which the tests check.
    static_cast<void>(m_http.start());
}

FakeMakerServer::~FakeMakerServer() {
    // Stopping in the destructor body, before any member is destroyed, keeps the handler from
    // running while the gate, answers or requests go.
    m_http.stop();
}

void FakeMakerServer::answer(const std::string& path, const std::string& command, Answer answer) {
    const std::lock_guard lock(m_mutex);
    // A later answer for the same path and command replaces the earlier one.
    m_answers[{path, command}] = std::move(answer);
}

std::vector<FakeMakerServer::Request> FakeMakerServer::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

int FakeMakerServer::requestCount(const std::string& path, const std::string& command) const {
    const std::lock_guard lock(m_mutex);
    int count = 0;
    for (const Request& request : m_requests) {
        if (request.path != path) {
            continue;
        }
        const auto c = request.params.find("c");
        // An empty command counts every request of the path, with or without a "c" parameter.
        if (command.empty() || (c != request.params.end() && c->second == command)) {
            ++count;
        }
    }
    return count;
}

}  // namespace testsupport

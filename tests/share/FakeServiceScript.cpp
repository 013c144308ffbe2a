/*
 * Keeps the scripted behaviour that fake services consult from their handlers. intercept() counts
 * a request, waits while its path is held, then writes a scripted answer or returns false so the
 * normal answer is given. All state sits under m_mutex because tests script while server threads
 * answer. readMultipartRaw() hides a multipart Content-Type before cpp-httplib parses the body,
 * and contentType() gives it back.
 */
#include "share/FakeServiceScript.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>

void FakeServiceScript::answer(const std::string& path, int status, const std::string& body,
                               const std::string& contentType) {
    const std::lock_guard lock(m_mutex);
    // A later call for the same path replaces the earlier answer.
    m_answers[path] = {status, body, contentType};
}

void FakeServiceScript::hang(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    m_hanging.push_back(path);
}

void FakeServiceScript::release(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    // Every copy of the path is removed, so a single release undoes repeated hang() calls.
    m_hanging.erase(std::remove(m_hanging.begin(), m_hanging.end(), path), m_hanging.end());
}

bool FakeServiceScript::intercept(const std::string& path, httplib::Response& response,
                                  const LoopbackHttpServer& server) {
    std::unique_lock lock(m_mutex);
    // The request is counted before any hold, so a held request already shows in requestCount().
    ++m_counts[path];
    const auto held = [&] {
        return std::find(m_hanging.begin(), m_hanging.end(), path) != m_hanging.end();
    };
    // Answers nothing while the service runs; the client must give up on its own.
    while (held()) {
        // The lock is dropped so hang(), release() and other requests can proceed. A stopping
        // server returns true with the response untouched.
        lock.unlock();
        if (server.isStopping()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lock.lock();
    }
    // After a release, a scripted answer still applies; without one, false lets the normal handler
    // answer.
    if (const auto it = m_answers.find(path); it != m_answers.end()) {
        response.status = it->second.status;
        response.set_content(it->second.body, it->second.contentType.c_str());
        return true;
    }
    return false;
}

namespace {
constexpr const char* kRawContentType = "X-Fake-Multipart-Content-Type";
}  // namespace

void FakeServiceScript::readMultipartRaw(httplib::Server& server) {
    // Runs before routing on every request. A multipart Content-Type is copied to kRawContentType
    // and replaced by application/octet-stream, so the body reaches the handler unparsed.
    // Returning Unhandled lets routing go on.
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        // The request object is the server's own, not const; only its view here is.
        auto& headers = const_cast<httplib::Request&>(request).headers;
        const auto type = headers.find("Content-Type");
        if (type != headers.end() && type->second.rfind("multipart/form-data", 0) == 0) {
            headers.emplace(kRawContentType, type->second);
            type->second = "application/octet-stream";
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

std::string FakeServiceScript::contentType(const httplib::Request& request) {
    // Prefers the stashed multipart type, which keeps its boundary, over the rewritten header.
    return request.has_header(kRawContentType) ? request.get_header_value(kRawContentType)
                                               : request.get_header_value("Content-Type");
}

void FakeServiceScript::problem(const std::string& text) {
    const std::lock_guard lock(m_mutex);
    m_problems.push_back(text);
}

std::vector<std::string> FakeServiceScript::problems() const {
    const std::lock_guard lock(m_mutex);
    return m_problems;
}

int FakeServiceScript::requestCount(const std::string& path) const {
    const std::lock_guard lock(m_mutex);
    const auto it = m_counts.find(path);
    return it == m_counts.end() ? 0 : it->second;
}

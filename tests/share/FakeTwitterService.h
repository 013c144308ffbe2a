// A fake Twitter on 127.0.0.1 (cpp-httplib): sign-in, user check, status, picture upload with
// delegated credentials, follow and friends, on one host. Every OAuth signature is recomputed
// here (FakeOAuthService's encoding and HMAC-SHA1, nothing of the application's signer), the
// status form and the upload's multipart body are read strictly, and the service's own success
// and failure shapes are answered. A path can be made to answer otherwise, or to hang.
#pragma once

#include <QString>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"

class FakeTwitterService {
public:
    struct Upload {
        std::string message;
        std::string media;
        std::string echoProblem;  // empty when the delegated credentials were good
    };

    FakeTwitterService();
    ~FakeTwitterService();

    QString baseUrl() const { return m_http.baseUrl(); }
    // Answers `path` with this status and body instead of the normal answer.
    void answer(const std::string& path, int status, const std::string& body);
    // `path` never answers until the service stops.
    void hang(const std::string& path);

    // Problems found in requests (bad signatures, malformed bodies); empty when all were good.
    std::vector<std::string> problems() const;
    std::vector<std::string> statuses() const;
    std::vector<Upload> uploads() const;
    std::vector<std::string> follows() const;
    int requestCount(const std::string& path) const;

    static constexpr const char* kPictureAddress = "http://pic.example/a1B2";

private:
    void problem(const std::string& text);

    mutable std::mutex m_mutex;
    std::map<std::string, std::pair<int, std::string>> m_answers;
    std::vector<std::string> m_hanging;
    std::vector<std::string> m_problems;
    std::vector<std::string> m_statuses;
    std::vector<Upload> m_uploads;
    std::vector<std::string> m_follows;
    std::map<std::string, int> m_counts;
    LoopbackHttpServer m_http;
};

// A fake OAuth 1.0a service on 127.0.0.1 (cpp-httplib): request token, authorisation page, access
// token and user check, as a social service offers them. It checks every request's signature
// itself, with its own encoding and OpenSSL's HMAC-SHA1 (nothing of the application's signer),
// and records each check. Answers can be made to fail by path.
#pragma once

#include <QString>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"

class FakeOAuthService {
public:
    static constexpr const char* kConsumerKey = "consumer-key";
    static constexpr const char* kConsumerSecret = "consumer&secret";
    struct Check {
        std::string path;
        bool signatureValid = false;
        std::string why;  // empty when valid
    };

    FakeOAuthService();
    ~FakeOAuthService();

    QString baseUrl() const { return m_http.baseUrl(); }
    // Answers `path` with this status and body instead of the normal answer.
    void answer(const std::string& path, int status, const std::string& body);
    std::vector<Check> checks() const;
    int requestCount(const std::string& path) const;

    // The signature a request should carry, by RFC 5849, computed here.
    static std::string expectedSignature(const std::string& method, const std::string& baseUri,
                                         std::vector<std::pair<std::string, std::string>> params,
                                         const std::string& consumerSecret,
                                         const std::string& tokenSecret);
    static std::string encode(const std::string& text);
    // The decoded pairs of a query or form body ("+" is a space).
    static std::vector<std::pair<std::string, std::string>> formPairs(const std::string& text);
    // The pairs of an "OAuth ..." Authorization header, values decoded.
    static std::map<std::string, std::string> authorizationPairs(const std::string& header);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::pair<int, std::string>> m_answers;
    std::vector<Check> m_checks;
    LoopbackHttpServer m_http;
};

// The common ground of the fake microblog services on 127.0.0.1 (cpp-httplib): each request is
// read whole (query, form body, or a multipart body read by cpp-httplib part by part in order,
// refused unless closed by its final delimiter),
// recorded by path, and answered by the fake's own route, unless a test made that path answer
// otherwise or hang. OAuth signatures are recomputed here with FakeOAuthService's encoding and
// OpenSSL's HMAC-SHA1, nothing of the application's signer. The server listens once the
// constructor returns.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"

namespace httplib {
struct Response;
}

class FakeMicroblogService {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Part {
        std::string name;
        std::string filename;
        std::string contentType;  // as written, quotes included
        std::string content;
    };
    struct Call {
        std::string method;
        std::string path;
        std::string url;  // http://host/path, the signature's base address
        std::string contentType;
        std::string authorization;
        std::string body;
        Pairs query;
        Pairs form;                // a form-encoded body
        std::vector<Part> parts;   // a multipart body, its parts in order
        std::string partsProblem;  // set when the multipart body is malformed
        std::string value(const std::string& name) const;  // from query, form or parts
    };

    static constexpr const char* kRequestSecret = "request/secret";
    static constexpr const char* kAccessSecret = "access secret";

    virtual ~FakeMicroblogService();

    QString baseUrl() const { return m_http.baseUrl(); }
    bool isListening() const { return m_http.isListening(); }
    // Answers `path` with this status and body instead of the fake's own answer.
    void answer(const std::string& path, int status, const std::string& body);
    // `path` never answers while the service runs, or until released.
    void hang(const std::string& path);
    // The requests held on `path` go on to their answers, and later ones are answered at once.
    void release(const std::string& path);
    // Problems found in requests (bad signatures, malformed bodies); empty when all were good.
    std::vector<std::string> problems() const;
    std::vector<Call> calls(const std::string& path) const;
    int requestCount(const std::string& path) const { return static_cast<int>(calls(path).size()); }

    // Why `signature` does not sign these pairs (empty when it does). `pairs` hold every signed
    // pair, the OAuth ones included, the signature excluded; the consumer must be
    // FakeOAuthService's and the token one this service handed out.
    static std::string signatureProblem(const std::string& method, const std::string& url,
                                        const Pairs& pairs, const std::string& signature);
    // The same for a request signed in its Authorization header, with `signedPairs` (query and
    // form) signed beside the header's own.
    static std::string headerSignatureProblem(const Call& call, Pairs signedPairs);

protected:
    using Route = std::function<void(const Call&, httplib::Response&)>;
    // Serves every GET and POST through `route`, and the authorisation page at `pagePath`, on
    // `port` (0: a free one); call once, at the end of the fake's constructor.
    void start(Route route, const std::string& pagePath = {}, int port = 0);
    void problem(const std::string& text);
    static void reply(httplib::Response& response, int status, const std::string& body);
    // Whether the call is signed in its Authorization header (with its query and form pairs);
    // otherwise records the problem and answers 401 with `refusal`.
    bool headerSigned(const Call& call, httplib::Response& response, const std::string& refusal);
    // Records `what` as a problem of the call when `failed`; answers whether it failed.
    bool failed(const Call& call, bool failed, const std::string& what);
    // The token answers of the sign-in steps.
    static void requestTokenAnswer(httplib::Response& response);
    static void accessTokenAnswer(httplib::Response& response);

private:
    void handle(const Call& call, httplib::Response& response);

    mutable std::mutex m_mutex;
    std::map<std::string, std::pair<int, std::string>> m_answers;
    std::vector<std::string> m_hanging;
    std::vector<std::string> m_problems;
    std::vector<Call> m_calls;
    Route m_route;
    std::string m_pagePath;
    LoopbackHttpServer m_http;
};

// The common part of the fake Facebook and Renren services on 127.0.0.1 (cpp-httplib): the
// sign-in page, which sends the browser on to the client's callback address with an access token
// in the fragment (or a refusal in the query), each with the "state" the page was asked with, as
// the services do (a page asked for without one is a problem); and the strict reading of every API
// request: its query, a form body or a multipart body (cpp-httplib refuses a malformed one), where
// a name given twice, an unknown body type or a request without the issued token is a problem. A
// request is known by a key (its path, or the method it names); a key can be made to answer
// otherwise, or to hang until the service stops.
#pragma once

#include <QString>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "LoopbackHttpServer.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

class FakeSocialService {
public:
    using Params = std::map<std::string, std::string>;
    struct File {
        std::string filename;
        std::string contentType;
        std::string content;
    };
    using Files = std::map<std::string, File>;
    struct Answer {
        int status = 200;
        std::string body;
    };

    static constexpr const char* kAccessToken = "token-4711/ok";

    virtual ~FakeSocialService();

    QString baseUrl() const { return m_http.baseUrl(); }
    // The address a good sign-in on the page leads to for `redirect` and the page's `state`.
    static std::string allowLink(const std::string& redirect, const std::string& expiresIn,
                                 const std::string& state);
    // The sign-in page's link for a user who refuses.
    static std::string refuseLink(const std::string& redirect, const std::string& state);
    // The sign-in page hands out a token that expires after this many seconds ("0": never).
    void setExpiresIn(const std::string& seconds);
    // The sign-in page is replaced by one that sends the browser straight on to `target`, where
    // "{state}" stands for the state the page was asked with: by a redirect, or by its script.
    enum class Hop { Redirect, Script };
    void sendSignInStraightTo(Hop hop, const std::string& target);
    // The "state" of every request for the sign-in page, in order ("" when it had none).
    std::vector<std::string> signInStates() const;

    void answer(const std::string& key, int status, const std::string& body);
    void hang(const std::string& key);
    std::vector<std::string> problems() const;
    int requestCount(const std::string& key) const;
    // The parameters of every answered request by key, in order.
    std::vector<Params> requests(const std::string& key) const;
    std::vector<Files> files(const std::string& key) const;

protected:
    // `signInPath` serves the sign-in page; `scope` is the permission list it must be asked for.
    FakeSocialService(std::string signInPath, std::string scope);
    // Subclasses start the server at the end of their constructor and stop it first in their
    // destructor, so that no request reaches a half-made or half-gone service.
    void start();
    void stop() { m_http.stop(); }
    void problem(const std::string& text);

    virtual bool clientIdIsGood(const std::string& clientId) const = 0;
    virtual std::string keyFor(const std::string& path, const Params& params) const = 0;
    // The service's answer to a request that carries no good token.
    virtual Answer refusedToken(const std::string& key) const = 0;
    virtual Answer serve(const std::string& key, const std::string& method, const Params& params,
                         const Files& files) = 0;

private:
    void signInPage(const httplib::Request& request, httplib::Response& response);

    std::string m_signInPath;
    std::string m_scope;
    mutable std::mutex m_mutex;
    std::string m_expiresIn = "0";
    std::optional<std::pair<Hop, std::string>> m_straightTo;
    std::vector<std::string> m_signInStates;
    std::map<std::string, Answer> m_answers;
    std::vector<std::string> m_hanging;
    std::vector<std::string> m_problems;
    std::map<std::string, int> m_counts;
    std::map<std::string, std::vector<Params>> m_requests;
    std::map<std::string, std::vector<Files>> m_files;
    LoopbackHttpServer m_http;
};

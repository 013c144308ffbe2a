/*
 * Turns each cpp-httplib GET or POST into a Call holding the method, path, signature base URL,
 * headers, query and its form or multipart parts, then records and routes it. handle() applies the
 * test controls kept under m_mutex in order: a hung path waits, an overridden path gets its stored
 * answer, and the authorisation page gets a fixed Allow link. Only after these does the subclass's
 * Route run. Subclasses call start() once from their constructor and use headerSigned(), failed()
 * and reply() in their routes.
 */
#include "share/FakeMicroblogService.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "share/FakeOAuthService.h"

namespace {

constexpr size_t kMaxBody = 32 * 1024 * 1024;

}  // namespace

// Looks in the query, then the form, then the parts, and returns the first value of that name;
// absent and empty values both give an empty string.
std::string FakeMicroblogService::Call::value(const std::string& name) const {
    for (const Pairs* pairs : {&query, &form}) {
        for (const auto& [key, v] : *pairs) {
            if (key == name) {
                return v;
            }
        }
    }
    for (const Part& part : parts) {
        if (part.name == name) {
            return part.content;
        }
    }
    return {};
}

std::string FakeMicroblogService::signatureProblem(const std::string& method,
                                                   const std::string& url, const Pairs& pairs,
                                                   const std::string& signature) {
    // Only the oauth_ pairs are gathered to check the protocol fields. operator[] below turns any
    // missing field into an empty string, which then fails its check.
    std::map<std::string, std::string> oauth;
    for (const auto& [name, value] : pairs) {
        if (name.rfind("oauth_", 0) == 0) {
            // Sina's authorise step repeats its token in the query; other repeats are refused.
            if (oauth.count(name) && oauth[name] != value) {
                // This is refused before any signature is computed, so the report names the field
                // rather than a signature mismatch.
                return name + " given twice";
            }
            oauth[name] = value;
        }
    }
    if (oauth["oauth_consumer_key"] != FakeOAuthService::kConsumerKey) {
        return "unknown consumer key";
    }
    if (oauth["oauth_signature_method"] != "HMAC-SHA1" || oauth["oauth_version"] != "1.0" ||
        oauth["oauth_nonce"].empty() || oauth["oauth_timestamp"].empty()) {
        return "OAuth fields missing";
    }
    // No token means the request token step, which is signed with an empty token secret.
    const std::string token = oauth.count("oauth_token") ? oauth["oauth_token"] : "";
    std::string secret;
    if (token == "request-token") {
        secret = kRequestSecret;
    } else if (token == "access-token") {
        secret = kAccessSecret;
    } else if (!token.empty()) {
        return "unknown token " + token;
    }
    // The signature covers every pair given, duplicates included, not the deduplicated oauth map.
    const std::string expected = FakeOAuthService::expectedSignature(
        method, url, pairs, FakeOAuthService::kConsumerSecret, secret);
    return expected == signature ? std::string() : "signature of " + url + " is not " + expected;
}

std::string FakeMicroblogService::headerSignatureProblem(const Call& call, Pairs signedPairs) {
    // The header must begin with "OAuth " exactly, case and space included.
    if (call.authorization.rfind("OAuth ", 0) != 0) {
        return "no OAuth Authorization header";
    }
    std::string signature;
    // The header's pairs are added to the query and form ones. realm and the signature itself stay
    // out of the signed set.
    for (const auto& [name, value] : FakeOAuthService::authorizationPairs(call.authorization)) {
        if (name == "oauth_signature") {
            signature = value;
        } else if (name != "realm") {
            signedPairs.emplace_back(name, value);
        }
    }
    return signatureProblem(call.method, call.url, signedPairs, signature);
}

// Stops the server in the body, before any member that the handler threads use is destroyed.
FakeMicroblogService::~FakeMicroblogService() {
    m_http.stop();
}

void FakeMicroblogService::start(Route route, const std::string& pagePath, int port) {
    m_route = std::move(route);
    m_pagePath = pagePath;
    auto serve = [this](const httplib::Request& request, httplib::Response& response,
                        const httplib::ContentReader* reader) {
        Call call;
        call.method = request.method;
        call.path = request.path;
        // The base URL is built from the Host header as sent plus the path without its query.
        call.url = "http://" + request.get_header_value("Host") + request.path;
        call.contentType = request.get_header_value("Content-Type");
        call.authorization = request.get_header_value("Authorization");
        // The query is split from the raw target and decoded here in its order, with repeats kept
        // and plus read as space.
        const size_t q = request.target.find('?');
        if (q != std::string::npos) {
            call.query = FakeOAuthService::formPairs(request.target.substr(q + 1));
        }
        if (reader && request.is_multipart_form_data()) {
            // cpp-httplib reads the parts in order and refuses a body that is not closed by its
            // final delimiter.
            const bool whole = (*reader)(
                [&](const httplib::MultipartFormData& file) {
                    // Each part header starts a new Part, and the content callback below appends
                    // to the last one.
                    call.parts.push_back({file.name, file.filename, file.content_type, {}});
                    return true;
                },
                [&](const char* data, size_t length) {
                    call.parts.back().content.append(data, length);
                    return true;
                });
            if (!whole) {
                call.partsProblem = "malformed multipart body";
            }
        } else if (reader) {
            (*reader)([&](const char* data, size_t length) {
                call.body.append(data, length);
                // Returning false once the body passes kMaxBody stops the reading. What was read
                // by then stays in body.
                return call.body.size() <= kMaxBody;
            });
        }
        // The form is parsed only when Content-Type equals this string exactly, so multipart and
        // other bodies leave form empty.
        if (call.contentType == "application/x-www-form-urlencoded") {
            call.form = FakeOAuthService::formPairs(call.body);
        }
        handle(call, response);
    };
    // Lets cpp-httplib accept bodies up to the same 32 MiB limit that the plain body reader uses.
    m_http.http().set_payload_max_length(kMaxBody);
    // Every POST path passes its body reader. GETs below pass none, so their body and parts stay
    // empty.
    m_http.http().Post(
        R"(/.*)",
        [serve](const httplib::Request& request, httplib::Response& response,
                const httplib::ContentReader& reader) { serve(request, response, &reader); });
    m_http.http().Get(R"(/.*)",
                      [serve](const httplib::Request& request, httplib::Response& response) {
                          serve(request, response, nullptr);
                      });
    (void)m_http.start(port);
}

void FakeMicroblogService::handle(const Call& call, httplib::Response& response) {
    {
        // The call is recorded before any hang, so calls() and requestCount() see a held request
        // at once.
        std::unique_lock lock(m_mutex);
        m_calls.push_back(call);
        // Answers nothing while the service runs, unless released; the client must give up on
        // its own.
        while (std::find(m_hanging.begin(), m_hanging.end(), call.path) != m_hanging.end()) {
            // The lock is dropped while waiting so release() and other requests can proceed. If
            // the server is stopping, the request ends with no answer set. Otherwise it checks
            // again every 20 ms.
            lock.unlock();
            if (m_http.isStopping()) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            lock.lock();
        }
        // An override replaces both the route and the authorisation page, but it is only looked up
        // after the hang check.
        if (const auto it = m_answers.find(call.path); it != m_answers.end()) {
            reply(response, it->second.first, it->second.second);
            return;
        }
    }
    // The page is answered without any signature check.
    if (!m_pagePath.empty() && call.path == m_pagePath) {
        // The authorisation page: the user's Allow leads to the callback.
        response.set_content("<p><a href=\"/callback?oauth_verifier=v\">Allow</a></p>",
                             "text/html");
        return;
    }
    m_route(call, response);
}

void FakeMicroblogService::reply(httplib::Response& response, int status, const std::string& body) {
    response.status = status;
    // Bodies starting with '{' are sent as JSON; anything else, the empty body included, is sent
    // as plain text.
    response.set_content(body, body.rfind('{', 0) == 0 ? "application/json" : "text/plain");
}

bool FakeMicroblogService::headerSigned(const Call& call, httplib::Response& response,
                                        const std::string& refusal) {
    // Query pairs come first, then form pairs. Their order does not change the signature, because
    // the pairs are sorted when it is computed.
    Pairs signedPairs = call.query;
    signedPairs.insert(signedPairs.end(), call.form.begin(), call.form.end());
    const std::string why = headerSignatureProblem(call, signedPairs);
    if (why.empty()) {
        return true;
    }
    problem(call.path + ": " + why);
    reply(response, 401, refusal);
    return false;
}

bool FakeMicroblogService::failed(const Call& call, bool failed, const std::string& what) {
    if (failed) {
        problem(call.path + ": " + what);
    }
    return failed;
}

void FakeMicroblogService::requestTokenAnswer(httplib::Response& response) {
    // The secrets are form-encoded: request%2Fsecret decodes to kRequestSecret, and
    // access%20secret to kAccessSecret, which are the values signatureProblem() looks up for these
    // tokens.
    response.set_content("oauth_token=request-token&oauth_token_secret=request%2Fsecret",
                         "application/x-www-form-urlencoded");
}

void FakeMicroblogService::accessTokenAnswer(httplib::Response& response) {
    response.set_content("oauth_token=access-token&oauth_token_secret=access%20secret",
                         "application/x-www-form-urlencoded");
}

void FakeMicroblogService::answer(const std::string& path, int status, const std::string& body) {
    const std::lock_guard lock(m_mutex);
    // A later answer for the same path replaces the earlier one.
    m_answers[path] = {status, body};
}

void FakeMicroblogService::hang(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    m_hanging.push_back(path);
}

void FakeMicroblogService::release(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    // Removes every copy of the path, so one release undoes any number of hang() calls. Held
    // requests notice within about 20 ms.
    m_hanging.erase(std::remove(m_hanging.begin(), m_hanging.end(), path), m_hanging.end());
}

void FakeMicroblogService::problem(const std::string& text) {
    const std::lock_guard lock(m_mutex);
    m_problems.push_back(text);
}

std::vector<std::string> FakeMicroblogService::problems() const {
    const std::lock_guard lock(m_mutex);
    return m_problems;
}

// Copies, under the lock, the calls to exactly this path in arrival order, refused ones included.
std::vector<FakeMicroblogService::Call> FakeMicroblogService::calls(const std::string& path) const {
    const std::lock_guard lock(m_mutex);
    std::vector<Call> found;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(found),
                 [&](const Call& call) { return call.path == path; });
    return found;
}

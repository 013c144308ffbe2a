/*
 * Serves the fake Twitter's endpoints from one handler. Each request is counted and may be held
 * open; its query and form pairs are gathered, and signatureProblem checks its OAuth header by
 * signing the request again. The request then gets a scripted answer, a 401 for a bad signature,
 * or the endpoint's own reply. Statuses, follows and uploads go into vectors that tests read
 * through copying accessors. One mutex guards all recorded state, because cpp-httplib runs
 * handlers on its own threads while the test reads.
 */
#include "share/FakeTwitterService.h"

#include <httplib.h>

#include <chrono>
#include <thread>

#include "share/FakeOAuthService.h"

namespace {

// Token secrets the service hands out, keyed by token. A request that sends no oauth_token is
// looked up under the empty key, and any other token is refused.
const std::map<std::string, std::string> kTokenSecrets = {
    {"", ""}, {"request-token", "request/secret"}, {"access-token", "access secret"}};
// The upload's Content-Type must name exactly this boundary.
constexpr const char* kBoundary = "0xKhTmLbOuNdArY";
constexpr const char* kVerifyPath = "/1/account/verify_credentials.json";

// Why the Authorization header does not sign this request (empty when it does). `body` holds the
// form pairs of a form body.
std::string signatureProblem(const std::string& method, const std::string& url,
                             const std::string& header,
                             std::vector<std::pair<std::string, std::string>> body,
                             const std::string& wantedRealm = {}) {
    std::map<std::string, std::string> auth = FakeOAuthService::authorizationPairs(header);
    if (auth["oauth_consumer_key"] != FakeOAuthService::kConsumerKey) {
        return "unknown consumer key";
    }
    const auto token = auth.find("oauth_token");
    const auto secret = kTokenSecrets.find(token == auth.end() ? "" : token->second);
    if (secret == kTokenSecrets.end()) {
        return "unknown token";
    }
    // A realm is checked only when one is wanted, as for an upload's delegated credentials.
    if (!wantedRealm.empty() && auth.count("realm") == 0) {
        return "no realm";
    }
    if (!wantedRealm.empty() && auth.at("realm") != wantedRealm) {
        return "realm " + auth.at("realm") + " is not " + wantedRealm;
    }
    // Every Authorization pair except the signature and the realm joins the form pairs in the
    // signature base. `body` is a copy, so the caller's pairs stay as they were.
    for (const auto& [name, value] : auth) {
        if (name != "oauth_signature" && name != "realm") {
            body.emplace_back(name, value);
        }
    }
    const std::string expected = FakeOAuthService::expectedSignature(
        method, url, body, FakeOAuthService::kConsumerSecret, secret->second);
    return expected == auth["oauth_signature"] ? std::string()
                                               : "signature of " + url + " is not " + expected;
}

}  // namespace

FakeTwitterService::FakeTwitterService() {
    auto handle = [this](const httplib::Request& request, httplib::Response& response,
                         const std::string& body) {
        const std::string path = request.path;
        const std::string url = "http://" + request.get_header_value("Host") + path;
        {
            std::unique_lock lock(m_mutex);
            // Counted before the hang check, so a hanging request still shows in requestCount.
            ++m_counts[path];
            if (std::find(m_hanging.begin(), m_hanging.end(), path) != m_hanging.end()) {
                // The lock is dropped before waiting, so other requests and the test's readers go
                // on meanwhile. The loop ends once the destructor calls stop().
                lock.unlock();
                // Answers nothing while the service runs; the client must give up on its own.
                while (!m_http.isStopping()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                return;
            }
        }
        // Query pairs come first, then the pairs of a form body. A body of any other type is left
        // out of the signature.
        std::vector<std::pair<std::string, std::string>> form;
        const size_t q = request.target.find('?');
        if (q != std::string::npos) {
            form = FakeOAuthService::formPairs(request.target.substr(q + 1));
        }
        const bool formBody =
            request.get_header_value("Content-Type") == "application/x-www-form-urlencoded";
        if (formBody) {
            for (auto& pair : FakeOAuthService::formPairs(body)) {
                form.push_back(pair);
            }
        }
        const std::string signature =
            signatureProblem(request.method, url, request.get_header_value("Authorization"), form);
        if (!signature.empty()) {
            // problem() takes the mutex itself, so it is called only where the mutex is not held;
            // locking a std::mutex twice from one thread deadlocks.
            problem(path + ": " + signature);
        }
        {
            const std::lock_guard lock(m_mutex);
            // A scripted answer wins even over a bad signature, though the problem above is
            // already recorded.
            if (const auto it = m_answers.find(path); it != m_answers.end()) {
                response.status = it->second.first;
                response.set_content(it->second.second, "application/json");
                return;
            }
        }
        if (!signature.empty()) {
            response.status = 401;
            response.set_content(
                R"({"error":"Could not authenticate with OAuth.","request":")" + path + "\"}",
                "application/json");
            return;
        }
        // The first value of `name` among the gathered pairs, or empty when it is absent.
        const auto value = [&](const std::string& name) {
            for (const auto& [key, v] : form) {
                if (key == name) {
                    return v;
                }
            }
            return std::string();
        };
        if (path == "/oauth/request_token") {
            response.set_content("oauth_token=request-token&oauth_token_secret=request%2Fsecret",
                                 "application/x-www-form-urlencoded");
        } else if (path == "/oauth/access_token") {
            response.set_content("oauth_token=access-token&oauth_token_secret=access%20secret",
                                 "application/x-www-form-urlencoded");
        } else if (path == kVerifyPath) {
            response.set_content(R"({"id":4711,"name":"Ann Example","screen_name":"ann"})",
                                 "application/json");
        } else if (path == "/1/statuses/update.json") {
            // The body must be a form body holding exactly one pair, named status. Anything else
            // is recorded as a problem, yet the status is still stored and answered.
            if (!formBody || form.size() != 1 || form[0].first != "status") {
                problem(path + ": the form is not one status");
            }
            const std::lock_guard lock(m_mutex);
            m_statuses.push_back(value("status"));
            response.set_content(
                R"({"id":1,"text":")" + FakeOAuthService::encode(value("status")) + "\"}",
                "application/json");
        } else if (path == "/1/friendships/create.json" || path == "/1/friendships/destroy.json") {
            const std::lock_guard lock(m_mutex);
            m_follows.push_back(path + " " + value("screen_name"));
            response.set_content(R"({"screen_name":")" + value("screen_name") + "\"}",
                                 "application/json");
        } else if (path == "/1/friends/ids.json") {
            response.set_content(R"({"ids":[11,12]})", "application/json");
        } else if (path == "/api/2/upload.xml") {
            // Stays with empty media and message when the body is refused, and the upload is
            // recorded anyway.
            Upload upload;
            // cpp-httplib has read the multipart body (and refused a malformed one); its parts
            // are checked here by name.
            const auto media = request.files.find("media");
            const auto message = request.files.find("message");
            if (request.get_header_value("Content-Type") !=
                    std::string("multipart/form-data; boundary=") + kBoundary ||
                request.files.size() != 2 || media == request.files.end() ||
                message == request.files.end() || media->second.filename != "upload.jpg" ||
                media->second.content_type != "image/jpg" || !message->second.filename.empty() ||
                media->second.content.rfind("\xFF\xD8", 0) != 0) {
                problem(path + ": malformed multipart body");
            } else {
                upload.media = media->second.content;
                upload.message = message->second.content;
            }
            // The delegated credentials: a signed GET of the verify address, realm the API root.
            const std::string provider = request.get_header_value("X-Auth-Service-Provider");
            const std::string root = "http://" + request.get_header_value("Host") + "/";
            if (provider != root.substr(0, root.size() - 1) + kVerifyPath) {
                upload.echoProblem = "service provider " + provider;
            } else {
                // Checked as a GET with no pairs of its own. The result goes into the upload, not
                // into problems().
                upload.echoProblem = signatureProblem(
                    "GET", provider, request.get_header_value("X-Verify-Credentials-Authorization"),
                    {}, root);
            }
            const std::lock_guard lock(m_mutex);
            m_uploads.push_back(upload);
            response.set_content(std::string("<?xml version=\"1.0\"?><image><mediaid>a1B2</mediaid>"
                                             "<url>") +
                                     kPictureAddress + "</url></image>",
                                 "application/xml");
        } else {
            response.status = 404;
            response.set_content(R"({"error":"Not found","request":")" + path + "\"}",
                                 "application/json");
        }
    };
    // Adapts handle to cpp-httplib's two-argument handler and passes it the raw body.
    auto handler = [handle](const httplib::Request& request, httplib::Response& response) {
        handle(request, response, request.body);
    };
    // cpp-httplib refuses bodies above 4 MiB before handle runs.
    m_http.http().set_payload_max_length(4 * 1024 * 1024);
    m_http.http().Post(R"(/.*)", handler);
    // The authorize page is plain HTML whose link carries a fixed verifier, so a test can follow
    // it without signing anything.
    m_http.http().Get(
        R"(/oauth/authorize)", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<p><a href=\"/callback?oauth_verifier=v\">Allow</a></p>",
                                 "text/html");
        });
    // The lookahead keeps this catch-all from matching /oauth/authorize, so that page never
    // reaches handle or its counts.
    m_http.http().Get(R"(/(?!oauth/authorize).*)", handler);
    (void)m_http.start();
}

FakeTwitterService::~FakeTwitterService() {
    // Stopping also releases any hanging handler, since it polls isStopping.
    m_http.stop();
}

// Replaces any earlier scripted answer for the same path, and applies to requests that arrive
// afterwards.
void FakeTwitterService::answer(const std::string& path, int status, const std::string& body) {
    const std::lock_guard lock(m_mutex);
    m_answers[path] = {status, body};
}

// Duplicates do no harm, as only membership is checked.
void FakeTwitterService::hang(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    m_hanging.push_back(path);
}

void FakeTwitterService::problem(const std::string& text) {
    const std::lock_guard lock(m_mutex);
    m_problems.push_back(text);
}

// Each reader returns a copy taken under the mutex, so it can be called while requests are being
// handled.
std::vector<std::string> FakeTwitterService::problems() const {
    const std::lock_guard lock(m_mutex);
    return m_problems;
}

std::vector<std::string> FakeTwitterService::statuses() const {
    const std::lock_guard lock(m_mutex);
    return m_statuses;
}

std::vector<FakeTwitterService::Upload> FakeTwitterService::uploads() const {
    const std::lock_guard lock(m_mutex);
    return m_uploads;
}

std::vector<std::string> FakeTwitterService::follows() const {
    const std::lock_guard lock(m_mutex);
    return m_follows;
}

// Zero for a path never requested; paths are compared without their query.
int FakeTwitterService::requestCount(const std::string& path) const {
    const std::lock_guard lock(m_mutex);
    const auto it = m_counts.find(path);
    return it == m_counts.end() ? 0 : it->second;
}

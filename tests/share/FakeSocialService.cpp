/*
 * Provides the shared machinery of the fake social services: a sign-in page with its login post,
 * and a catch-all handler that reads each API request strictly, records it by key and hands it to
 * the subclass. All state sits behind m_mutex, which handlers hold only briefly and release before
 * calling problem or the subclass, since problem takes the same lock. Subclasses call start at the
 * end of their constructor. Tests then script answers or hangs by key and read back counts,
 * parameters, files and problems.
 */
#include "share/FakeSocialService.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "share/FakeOAuthService.h"
#include "share/FakeSignInForm.h"

namespace {

// Reads pairs into `params`; false when a name comes twice.
bool addPairs(const std::vector<std::pair<std::string, std::string>>& pairs,
              FakeSocialService::Params& params) {
    bool unique = true;
    for (const auto& [name, value] : pairs) {
        // emplace runs before the && so every pair is tried even after a duplicate; a repeated
        // name keeps its first value and turns the result false.
        unique = params.emplace(name, value).second && unique;
    }
    return unique;
}

}  // namespace

FakeSocialService::FakeSocialService(std::string signInPath, std::string scope)
    : m_signInPath(std::move(signInPath)), m_scope(std::move(scope)) {}

FakeSocialService::~FakeSocialService() {
    m_http.stop();
}

std::string FakeSocialService::allowLink(const std::string& redirect, const std::string& expiresIn,
                                         const std::string& state) {
    return redirect + "#expires_in=" + expiresIn +
           "&access_token=" + FakeOAuthService::encode(kAccessToken) +
           "&state=" + FakeOAuthService::encode(state);
}

std::string FakeSocialService::refuseLink(const std::string& redirect, const std::string& state) {
    return redirect +
           "?error=access_denied&error_reason=user_denied&state=" + FakeOAuthService::encode(state);
}

void FakeSocialService::setExpiresIn(const std::string& seconds) {
    const std::lock_guard lock(m_mutex);
    m_expiresIn = seconds;
}

void FakeSocialService::sendSignInStraightTo(Hop hop, const std::string& target) {
    const std::lock_guard lock(m_mutex);
    // optional::emplace replaces any earlier target, so the last call decides every later sign-in
    // page.
    m_straightTo.emplace(hop, target);
}

std::vector<std::string> FakeSocialService::signInStates() const {
    const std::lock_guard lock(m_mutex);
    return m_signInStates;
}

void FakeSocialService::signInPage(const httplib::Request& request, httplib::Response& response) {
    const std::string state = request.get_param_value("state");
    std::optional<std::pair<Hop, std::string>> straightTo;
    std::string expiresIn;
    {
        // The state is recorded and the settings copied under the lock, so the rest runs unlocked.
        // problem below takes the same mutex and would deadlock if it were still held.
        const std::lock_guard lock(m_mutex);
        m_signInStates.push_back(state);
        straightTo = m_straightTo;
        expiresIn = m_expiresIn;
    }
    // A straight-on target skips every check of the request, so not even a bad client_id is
    // reported.
    if (straightTo) {
        std::string target = straightTo->second;
        if (const size_t at = target.find("{state}"); at != std::string::npos) {
            // Only the first "{state}" is replaced; 7 is the length of "{state}".
            target.replace(at, 7, FakeOAuthService::encode(state));
        }
        if (straightTo->first == Hop::Redirect) {
            response.set_redirect(target);
        } else {
            response.set_content(
                "<p>One moment</p><script>window.location.href = '" + target + "';</script>",
                "text/html");
        }
        return;
    }
    // A missing state is reported, but the page is still served.
    if (state.empty()) {
        problem("sign-in page asked for without a state");
    }
    if (!clientIdIsGood(request.get_param_value("client_id")) ||
        request.get_param_value("scope") != m_scope ||
        request.get_param_value("response_type") != "token" ||
        request.get_param_value("redirect_uri").empty()) {
        problem("sign-in page asked for with client_id=" + request.get_param_value("client_id") +
                " scope=" + request.get_param_value("scope"));
        response.set_content("<p>Invalid request</p>", "text/html");
        return;
    }
    const std::string redirect = request.get_param_value("redirect_uri");
    // Only & is escaped, which is enough for the refusal link, whose query parameters are joined
    // with &, to sit inside the href attribute.
    const auto escaped = [](std::string text) {
        std::string out;
        for (const char c : text) {
            out += c == '&' ? std::string("&amp;") : std::string(1, c);
        }
        return out;
    };
    // The form carries where to go on to; the server sends a good post there with the token.
    response.set_content(
        fakesignin::page(
            m_signInPath + "/login?redirect_uri=" + FakeOAuthService::encode(redirect) +
                "&expires_in=" + expiresIn + "&state=" + FakeOAuthService::encode(state),
            "<p><a href=\"" + escaped(refuseLink(redirect, state)) + "\">Don't Allow</a></p>"),
        "text/html");
}

void FakeSocialService::start() {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Params params;
        Files files;
        bool unique = true;
        const size_t q = request.target.find('?');
        if (q != std::string::npos) {
            unique = addPairs(FakeOAuthService::formPairs(request.target.substr(q + 1)), params);
        }
        const std::string type = request.get_header_value("Content-Type");
        if (request.method == "POST") {
            if (type == "application/x-www-form-urlencoded") {
                unique = addPairs(FakeOAuthService::formPairs(request.body), params) && unique;
            } else if (request.is_multipart_form_data()) {
                for (const auto& [name, part] : request.files) {
                    // A count above one means the part name came twice. For parts without a
                    // filename, operator[] lets the last value read overwrite earlier ones.
                    if (request.files.count(name) > 1) {
                        unique = false;
                    }
                    if (part.filename.empty()) {
                        params[name] = part.content;
                    } else {
                        files[name] = File{part.filename, part.content_type, part.content};
                    }
                }
            } else {
                // Any other POST body type is reported, but the request is still counted and
                // answered.
                problem(request.path + ": body of type " + type);
            }
        }
        const std::string key = keyFor(request.path, params);
        if (!unique) {
            problem(key + ": a name comes twice");
        }
        {
            std::unique_lock lock(m_mutex);
            // The count rises before the hang check, so a hanging request is counted as soon as it
            // arrives and a test can wait for it. Its parameters and files are never recorded.
            ++m_counts[key];
            if (std::find(m_hanging.begin(), m_hanging.end(), key) != m_hanging.end()) {
                // The lock is released before waiting so other requests and the test's own calls
                // keep working. The loop polls every 20 ms and leaves the response unset once the
                // server stops.
                lock.unlock();
                // Answers nothing while the service runs; the client must give up on its own.
                while (!m_http.isStopping()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                return;
            }
        }
        Answer answer;
        const auto token = params.find("access_token");
        const bool tokenGood = token != params.end() && token->second == kAccessToken;
        if (!tokenGood) {
            problem(key + ": no good access token");
        }
        bool overridden = false;
        {
            const std::lock_guard lock(m_mutex);
            // A scripted answer wins over both serve and refusedToken, even for a request without
            // a good token, though that request is still reported as a problem.
            if (const auto it = m_answers.find(key); it != m_answers.end()) {
                answer = it->second;
                overridden = true;
            }
            m_requests[key].push_back(params);
            m_files[key].push_back(files);
        }
        if (!overridden) {
            answer = tokenGood ? serve(key, request.method, params, files) : refusedToken(key);
        }
        response.status = answer.status;
        response.set_content(answer.body, "application/json");
    };
    m_http.http().set_payload_max_length(16 * 1024 * 1024);
    // These routes are added before the catch-all patterns because httplib tries handlers in the
    // order they were added, so sign-in traffic never reaches handler.
    m_http.http().Get(m_signInPath,
                      [this](const httplib::Request& request, httplib::Response& response) {
                          signInPage(request, response);
                      });
    m_http.http().Post(m_signInPath + "/login", [this](const httplib::Request& request,
                                                       httplib::Response& response) {
        // Redirects to the allow link built from the redirect_uri, expires_in and state that the
        // page put into the form's action query. A refused post gets the page again and its reason
        // is recorded.
        std::string why;
        if (!fakesignin::answer(
                request, response,
                allowLink(request.get_param_value("redirect_uri"),
                          request.get_param_value("expires_in"), request.get_param_value("state")),
                &why)) {
            problem(m_signInPath + "/login: " + why);
        }
    });
    // What a browser asks of any site by itself is no request of the application's.
    m_http.http().Get(R"(/favicon\.ico)", [](const httplib::Request&, httplib::Response& response) {
        // Answered 404 without reaching handler, so it is neither counted nor reported.
        response.status = 404;
    });
    m_http.http().Get(R"(/.*)", handler);
    m_http.http().Post(R"(/.*)", handler);
    (void)m_http.start();
}

void FakeSocialService::problem(const std::string& text) {
    const std::lock_guard lock(m_mutex);
    m_problems.push_back(text);
}

void FakeSocialService::answer(const std::string& key, int status, const std::string& body) {
    const std::lock_guard lock(m_mutex);
    m_answers[key] = {status, body};
}

void FakeSocialService::hang(const std::string& key) {
    const std::lock_guard lock(m_mutex);
    m_hanging.push_back(key);
}

std::vector<std::string> FakeSocialService::problems() const {
    const std::lock_guard lock(m_mutex);
    return m_problems;
}

int FakeSocialService::requestCount(const std::string& key) const {
    const std::lock_guard lock(m_mutex);
    const auto it = m_counts.find(key);
    return it == m_counts.end() ? 0 : it->second;
}

std::vector<FakeSocialService::Params> FakeSocialService::requests(const std::string& key) const {
    const std::lock_guard lock(m_mutex);
    const auto it = m_requests.find(key);
    return it == m_requests.end() ? std::vector<Params>() : it->second;
}

std::vector<FakeSocialService::Files> FakeSocialService::files(const std::string& key) const {
    const std::lock_guard lock(m_mutex);
    const auto it = m_files.find(key);
    return it == m_files.end() ? std::vector<Files>() : it->second;
}

/*
 * A standalone fake OAuth 1.0 server with its own form and header parsing, percent-encoding and
 * HMAC-SHA1 signer, which FakeMicroblogService also uses. Each non-page request is checked for the
 * consumer key, a known token and the recomputed signature, and the result goes into m_checks
 * before any answer is chosen. An answer() override replaces the normal reply even for a bad
 * signature. Otherwise a failed check gets an empty 401, and a passed one gets the token strings
 * or a small JSON body. The authorisation page is served through fakesignin.
 */
#include "share/FakeOAuthService.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

#include "share/FakeSignInForm.h"

namespace {

// The empty token maps to an empty secret, so the request token step, which carries no token, is
// accepted.
const std::map<std::string, std::string> kTokenSecrets = {
    {"", ""}, {"request-token", "request/secret"}, {"access-token", "access secret"}};

// A '%' among the last two characters is copied as is: "a%2Fb" gives "a/b", and "50%" stays "50%".
// Plus becomes space only when plusIsSpace is set, which is the case for form text.
std::string decode(const std::string& text, bool plusIsSpace) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (plusIsSpace && text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> decodedPairs(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    // Using <= lets the last segment be visited, even an empty one after a trailing '&'. Empty
    // segments are skipped, and a name without '=' gets an empty value: "a=1&&b" gives (a,1) and
    // (b,"").
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string part = text.substr(start, end - start);
        if (!part.empty()) {
            const size_t eq = part.find('=');
            pairs.emplace_back(decode(part.substr(0, eq), true),
                               eq == std::string::npos ? "" : decode(part.substr(eq + 1), true));
        }
        start = end + 1;
    }
    return pairs;
}

std::map<std::string, std::string> headerPairs(const std::string& header) {
    std::map<std::string, std::string> pairs;
    // Only a header starting with "OAuth " is read; any other gives no pairs.
    if (header.rfind("OAuth ", 0) != 0) {
        return pairs;
    }
    // Parsing starts after "OAuth ". Each step takes the text before =" as the name, trimmed of
    // leading commas and spaces, and the quoted text as the value. The pairs are kept in a map, so
    // a repeated name keeps its last value.
    size_t at = 6;
    while (at < header.size()) {
        const size_t eq = header.find("=\"", at);
        if (eq == std::string::npos) {
            break;
        }
        const size_t close = header.find('"', eq + 2);
        std::string name = header.substr(at, eq - at);
        name.erase(0, name.find_first_not_of(", "));
        pairs[decode(name, false)] = decode(header.substr(eq + 2, close - eq - 2), false);
        at = close + 1;
    }
    return pairs;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> FakeOAuthService::formPairs(
    const std::string& text) {
    return decodedPairs(text);
}

std::map<std::string, std::string> FakeOAuthService::authorizationPairs(const std::string& header) {
    return headerPairs(header);
}

std::string FakeOAuthService::encode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        // Keeps letters, digits and -._~ and writes every other byte as %XX in upper-case hex: "a
        // b/c" gives "a%20b%2Fc".
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string FakeOAuthService::expectedSignature(
    const std::string& method, const std::string& baseUri,
    std::vector<std::pair<std::string, std::string>> params, const std::string& consumerSecret,
    const std::string& tokenSecret) {
    // The pairs are encoded before sorting, so they are ordered by encoded name, then by encoded
    // value for equal names.
    for (auto& [name, value] : params) {
        name = encode(name);
        value = encode(value);
    }
    std::sort(params.begin(), params.end());
    std::string normalised;
    for (const auto& [name, value] : params) {
        normalised += (normalised.empty() ? "" : "&") + name + "=" + value;
    }
    // The URL and the joined pairs are encoded once more here, so an '&' inside a value ends up as
    // %2526.
    const std::string base = method + "&" + encode(baseUri) + "&" + encode(normalised);
    // The key always contains the '&', even with an empty token secret, so a consumer secret "cs"
    // gives "cs&".
    const std::string key = encode(consumerSecret) + "&" + encode(tokenSecret);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(base.data()), base.size(), digest, &length);
    // A SHA-1 digest of 20 bytes gives 28 Base64 characters plus a terminating NUL, well within
    // 64.
    unsigned char encoded[64] = {};
    EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return reinterpret_cast<const char*>(encoded);
}

FakeOAuthService::FakeOAuthService() {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Check check;
        check.path = request.path;
        std::map<std::string, std::string> auth =
            authorizationPairs(request.get_header_value("Authorization"));
        std::vector<std::pair<std::string, std::string>> params;
        // The signed set is the header's pairs without signature and realm, then the query pairs,
        // then the pairs of a form body.
        for (const auto& [name, value] : auth) {
            if (name != "oauth_signature" && name != "realm") {
                params.emplace_back(name, value);
            }
        }
        const size_t q = request.target.find('?');
        if (q != std::string::npos) {
            for (auto& pair : formPairs(request.target.substr(q + 1))) {
                params.push_back(pair);
            }
        }
        if (request.get_header_value("Content-Type") == "application/x-www-form-urlencoded") {
            for (auto& pair : formPairs(request.body)) {
                params.push_back(pair);
            }
        }
        // A header without oauth_token looks up the empty token.
        const std::string token = auth.count("oauth_token") ? auth["oauth_token"] : "";
        const auto secret = kTokenSecrets.find(token);
        if (auth["oauth_consumer_key"] != kConsumerKey) {
            check.why = "unknown consumer key";
        } else if (secret == kTokenSecrets.end()) {
            check.why = "unknown token";
        } else {
            const std::string expected = expectedSignature(
                request.method, "http://" + request.get_header_value("Host") + request.path, params,
                kConsumerSecret, secret->second);
            check.signatureValid = expected == auth["oauth_signature"];
            if (!check.signatureValid) {
                check.why = "signature " + auth["oauth_signature"] + " is not " + expected;
            }
        }
        {
            // Every request is recorded, whatever its outcome, before an override is looked up.
            const std::lock_guard lock(m_mutex);
            m_checks.push_back(check);
            // An override answers even a request whose check failed, and it is always sent as
            // JSON.
            if (const auto it = m_answers.find(request.path); it != m_answers.end()) {
                response.status = it->second.first;
                response.set_content(it->second.second, "application/json");
                return;
            }
        }
        // A bad signature, an unknown key or an unknown token all get 401 with no body.
        if (!check.signatureValid) {
            response.status = 401;
            return;
        }
        if (request.path == "/oauth/request_token") {
            response.set_content("oauth_token=request-token&oauth_token_secret=request%2Fsecret",
                                 "application/x-www-form-urlencoded");
        } else if (request.path == "/oauth/access_token") {
            response.set_content("oauth_token=access-token&oauth_token_secret=access%20secret",
                                 "application/x-www-form-urlencoded");
        } else if (request.path == "/verify") {
            response.set_content(R"({"id": 4711, "name": "Ann Example"})", "application/json");
        } else {
            response.set_content("{}", "application/json");
        }
    };
    // The authorisation page: a sign-in form that posts to itself, then on to the callback.
    m_http.http().Post(
        R"(/oauth/authorize)", [](const httplib::Request& request, httplib::Response& response) {
            fakesignin::answer(request, response, "/callback?oauth_verifier=v", nullptr);
        });
    // This catch-all is added after the /oauth/authorize POST, which therefore keeps that path,
    // because cpp-httplib tries handlers in the order they were added.
    m_http.http().Post(R"(/.*)", handler);
    // What a browser asks of any site by itself is no request of the application's.
    m_http.http().Get(R"(/favicon\.ico)", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
    });
    m_http.http().Get(R"(/oauth/authorize)",
                      [](const httplib::Request&, httplib::Response& response) {
                          response.set_content(fakesignin::page("/oauth/authorize"), "text/html");
                      });
    // The lookahead keeps the authorisation page out of the signed handler, and favicon is
    // registered before this one.
    m_http.http().Get(R"(/(?!oauth/authorize).*)", handler);
    (void)m_http.start();
}

FakeOAuthService::~FakeOAuthService() {
    m_http.stop();
}

void FakeOAuthService::answer(const std::string& path, int status, const std::string& body) {
    const std::lock_guard lock(m_mutex);
    m_answers[path] = {status, body};
}

std::vector<FakeOAuthService::Check> FakeOAuthService::checks() const {
    const std::lock_guard lock(m_mutex);
    return m_checks;
}

// Counts every recorded request to the path, including refused and overridden ones.
int FakeOAuthService::requestCount(const std::string& path) const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_checks.begin(), m_checks.end(),
                                          [&](const Check& c) { return c.path == path; }));
}

/*
 * Serves a fake Flickr: its authorisation page and sign-in form, the REST methods for frob, token
 * and contacts, and the multipart photo upload. GET requests are read from the query string and
 * the upload from its multipart body. refusal then checks the API key, the MD5 signature and the
 * token, in that order. Problems go to m_script. Called methods and accepted uploads are stored
 * under m_mutex, so the test can read them through methods() and uploads() while handlers add to
 * them. The constructor registers every handler before starting the server.
 */
#include "share/FakeFlickrService.h"
#include "share/FakeSignInForm.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <algorithm>

namespace {

// Bodies up to 32 MiB are accepted once set_payload_max_length is given this below.
constexpr size_t kMaxBody = 32 * 1024 * 1024;

// Gives the first value under that name, or empty when it is absent, so a missing parameter reads
// like an empty one.
std::string value(const fakebodies::Pairs& pairs, const std::string& name) {
    for (const auto& [n, v] : pairs) {
        if (n == name) {
            return v;
        }
    }
    return {};
}

// Builds the failure JSON with a numeric code and message that both REST refusals and unknown
// methods use.
std::string fail(int code, const std::string& message) {
    return R"({"stat":"fail","code":)" + std::to_string(code) + R"(,"message":")" + message + "\"}";
}

// Why the signed pairs are refused, with Flickr's code and message; empty when they are good.
std::string refusal(const fakebodies::Pairs& pairs, bool needsToken, int* code) {
    // The signature covers every pair except api_sig itself.
    fakebodies::Pairs signedPairs;
    for (const auto& pair : pairs) {
        if (pair.first != "api_sig") {
            signedPairs.push_back(pair);
        }
    }
    // The key is checked first, then the signature, then the token, so a wrong key is reported as
    // code 100 even when the signature is also wrong.
    if (value(pairs, "api_key") != FakeFlickrService::kApiKey) {
        *code = 100;
        return "Invalid API Key (Key not found)";
    }
    if (value(pairs, "api_sig") !=
        FakeFlickrService::signature(signedPairs, FakeFlickrService::kSecret)) {
        *code = 96;
        return "Invalid signature";
    }
    // Only calls that pass needsToken must carry the token; the page, frob and token calls are
    // signed without one.
    if (needsToken && value(pairs, "auth_token") != FakeFlickrService::kToken) {
        *code = 98;
        return "Invalid auth token";
    }
    return {};
}

}  // namespace

// Sorts the pairs by name and then value, hashes the secret followed by each name and value run
// together, and returns the MD5 digest as lower-case hex. For example, secret "s" with pairs b=2
// and a=1 hashes "sa1b2".
std::string FakeFlickrService::signature(fakebodies::Pairs pairs, const std::string& secret) {
    std::sort(pairs.begin(), pairs.end());
    std::string input = secret;
    for (const auto& [name, v] : pairs) {
        input += name + v;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest stores the digest's size in length; for MD5 that is 16 bytes, giving 32 hex
    // characters.
    EVP_Digest(input.data(), input.size(), digest, &length, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

FakeFlickrService::FakeFlickrService() {
    // The authorisation page's sign-in form posts here; a good post goes on to the callback.
    m_http.http().Post("/services/auth/login", [this](const httplib::Request& request,
                                                      httplib::Response& response) {
        std::string why;
        // When answer refuses the posted sign-in form, the reason it gives is recorded as a
        // problem.
        if (!fakesignin::answer(request, response, std::string("/callback?frob=") + kFrob, &why)) {
            m_script.problem("/services/auth/login: " + why);
        }
    });
    m_http.http().Get(R"(/.*)", [this](const httplib::Request& request,
                                       httplib::Response& response) {
        const std::string& path = request.path;
        // When the script's intercept reports that it has answered this path, nothing else runs.
        if (m_script.intercept(path, response, m_http)) {
            return;
        }
        // The query goes through the strict form reader, so a malformed query is answered 400 and
        // recorded; a request with no query gives no pairs.
        const size_t q = request.target.find('?');
        std::string why;
        const auto pairs = fakebodies::formPairs(
            q == std::string::npos ? std::string() : request.target.substr(q + 1), &why);
        if (!pairs) {
            m_script.problem(path + ": " + why);
            response.status = 400;
            return;
        }
        int code = 0;
        // The authorisation page needs a good key and signature, perms=write and the fake frob,
        // but no token. Otherwise it is answered with an HTML error page and no error status.
        if (path == "/services/auth/") {
            const std::string refused = refusal(*pairs, false, &code);
            if (!refused.empty() || value(*pairs, "perms") != "write" ||
                value(*pairs, "frob") != kFrob) {
                m_script.problem(path + ": " + (refused.empty() ? "perms or frob" : refused));
                response.set_content("<p>Oops! Flickr can't find a valid callback.</p>",
                                     "text/html");
                return;
            }
            response.set_content(fakesignin::page("/services/auth/login"), "text/html");
            return;
        }
        if (path != "/services/rest/") {
            response.status = 404;
            return;
        }
        // Every REST method name is stored before any check, so a test can also see calls that
        // were refused.
        const std::string method = value(*pairs, "method");
        {
            const std::lock_guard lock(m_mutex);
            m_methods.push_back(method);
        }
        // Missing JSON options are only recorded as a problem, and the call still goes on.
        if (value(*pairs, "format") != "json" || value(*pairs, "nojsoncallback") != "1") {
            m_script.problem(path + ": " + method + " does not ask for JSON");
        }
        // Only contacts.getList needs the auth token.
        const bool needsToken = method == "flickr.contacts.getList";
        const std::string refused = refusal(*pairs, needsToken, &code);
        if (!refused.empty()) {
            m_script.problem(path + ": " + method + ": " + refused);
            response.set_content(fail(code, refused), "application/json");
            return;
        }
        if (method == "flickr.auth.getFrob") {
            response.set_content(
                std::string(R"({"frob":{"_content":")") + kFrob + R"("},"stat":"ok"})",
                "application/json");
        } else if (method == "flickr.auth.getToken") {
            // getToken accepts only the frob that getFrob hands out.
            if (value(*pairs, "frob") != kFrob) {
                response.set_content(fail(108, "Invalid frob"), "application/json");
                return;
            }
            response.set_content(std::string(R"({"auth":{"token":{"_content":")") + kToken +
                                     R"("},"perms":{"_content":"write"},"user":{"nsid":")" +
                                     kUserId + R"(","username":")" + kUserName +
                                     R"(","fullname":""}},"stat":"ok"})",
                                 "application/json");
        } else if (method == "flickr.contacts.getList") {
            response.set_content(
                R"({"contacts":{"page":1,"pages":1,"perpage":1000,"total":2,"contact":[)"
                R"({"nsid":"11111111@N01","username":"bo"},{"nsid":"22222222@N02","username":"cy"}]},)"
                R"("stat":"ok"})",
                "application/json");
        } else {
            // An unknown method gets a failure with code 112; the escaped quotes keep the JSON
            // string valid.
            response.set_content(fail(112, "Method \\\"" + method + "\\\" not found"),
                                 "application/json");
        }
    });
    m_http.http().Post(R"(/.*)", [this](const httplib::Request& request,
                                        httplib::Response& response) {
        const std::string& body = request.body;
        const std::string& path = request.path;
        if (m_script.intercept(path, response, m_http)) {
            return;
        }
        // Every upload refusal is recorded as a problem and answered 401 with a JSON error.
        const auto refuse = [&](const std::string& why, const std::string& error) {
            m_script.problem(path + ": " + why);
            response.status = 401;
            response.set_content(R"({"stat":"fail","error":")" + error + "\"}", "application/json");
        };
        if (path != "/services/upload/") {
            response.status = 404;
            return;
        }
        std::string why;
        // The boundary comes from the request's content type; one without a multipart boundary
        // gives an empty string, and the body is then refused.
        const auto parts = fakebodies::multipart(
            body, fakebodies::boundaryOf(FakeServiceScript::contentType(request)), &why);
        if (!parts) {
            return refuse(why, "Malformed request");
        }
        // Content-Length must appear exactly once and match the size of the body actually
        // received.
        if (request.get_header_value_count("Content-Length") != 1 ||
            request.get_header_value("Content-Length") != std::to_string(body.size())) {
            return refuse("Content-Length", "Malformed request");
        }
        fakebodies::Pairs fields;
        std::string names;
        Upload upload;
        for (const fakebodies::Part& part : *parts) {
            names += (names.empty() ? "" : ",") + part.name;
            if (part.name == "photo") {
                // The photo part must carry the file name image.jpg and list its disposition
                // header first with this exact spelling. It must also be typed image/jpeg and its
                // content must start with those two bytes.
                if (part.filename != "image.jpg" ||
                    part.headers.at("content-disposition").empty() ||
                    part.headerNames.front() != "Content-disposition" ||
                    part.headers.count("content-type") == 0 ||
                    part.headers.at("content-type") != "image/jpeg" ||
                    part.content.rfind("\xFF\xD8", 0) != 0) {
                    return refuse("the photo part is not a JPEG upload",
                                  "Filetype was not recognised");
                }
                upload.photo = part.content;
            } else {
                // Every other part must be a plain field, with no file name and the disposition as
                // its only header, spelled exactly so.
                if (part.filename || part.headerNames.size() != 1 ||
                    part.headerNames[0] != "Content-disposition") {
                    return refuse("part " + part.name + " is not a plain field",
                                  "Malformed request");
                }
                fields.emplace_back(part.name, part.content);
            }
        }
        // Parts must come in exactly this order, so a reordered or extra part is refused even when
        // well formed.
        if (names != "api_key,auth_token,description,api_sig,photo") {
            return refuse("parts " + names, "Malformed request");
        }
        int code = 0;
        // The photo is not signed; the text fields alone are checked, with the token required.
        const std::string refused = refusal(fields, true, &code);
        if (!refused.empty()) {
            return refuse(refused, refused);
        }
        upload.description = value(fields, "description");
        {
            const std::lock_guard lock(m_mutex);
            // Accepted uploads are stored under the mutex so uploads() can read them from another
            // thread.
            m_uploads.push_back(upload);
        }
        // The upload answers in XML, unlike the REST methods' JSON.
        response.set_content(
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"ok\">\n"
            "<photoid>5374281462</photoid>\n</rsp>\n",
            "text/xml");
    });
    m_http.http().set_payload_max_length(kMaxBody);
    // Both the body limit and this setting are applied before start, so the first request already
    // sees them.
    FakeServiceScript::readMultipartRaw(m_http.http());
    (void)m_http.start();
}

FakeFlickrService::~FakeFlickrService() {
    // Stops the server first, since its handlers use this object's members.
    m_http.stop();
}

std::vector<FakeFlickrService::Upload> FakeFlickrService::uploads() const {
    // Returns a copy taken under the mutex, so the caller can read it while handlers keep adding.
    const std::lock_guard lock(m_mutex);
    return m_uploads;
}

std::vector<std::string> FakeFlickrService::methods() const {
    // Returns a copy taken under the same mutex as the handler that adds method names.
    const std::lock_guard lock(m_mutex);
    return m_methods;
}

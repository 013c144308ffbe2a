/*
 * Answers every request of the fake Sina service from one handler passed to start, choosing by
 * path. The picture upload is checked first and on its own, since its signature covers only its
 * "status" and "source" parts. Every other path must pass the common header signature check before
 * its own rules. A failed check answers with a status and an error body built by error in the
 * service's JSON shape.
 */
#include "share/FakeSinaService.h"

#include <httplib.h>

#include "share/FakeOAuthService.h"

namespace {

// Builds the JSON by plain concatenation; for example ("/x", 400, "bad") gives
// {"request":"/x","error_code":"400","error":"bad"}, with the code written as a string.
std::string error(const std::string& path, int code, const std::string& text) {
    return R"({"request":")" + path + R"(","error_code":")" + std::to_string(code) +
           R"(","error":")" + text + "\"}";
}

}  // namespace

FakeSinaService::FakeSinaService(int port) {
    start(
        [this](const Call& call, httplib::Response& response) {
            const std::string& path = call.path;
            if (path == "/statuses/upload.json") {
                // Multipart, yet its status and source are signed.
                Pairs signedPairs;
                // Only the "status" and "source" parts feed the signature check, in the order they
                // were sent.
                for (const Part& part : call.parts) {
                    if (part.name == "status" || part.name == "source") {
                        signedPairs.emplace_back(part.name, part.content);
                    }
                }
                const std::string why = headerSignatureProblem(call, signedPairs);
                if (failed(call, !why.empty(), why)) {
                    reply(response, 401, error(path, 401, "40107:Error: signature invalid!"));
                    return;
                }
                std::vector<std::string> names;
                for (const Part& part : call.parts) {
                    names.push_back(part.name);
                }
                // The upload takes either the three parts source, status, pic in that order, or
                // the same with lat and long after them; only the five-part form must have
                // non-empty positions. The source part must hold the consumer key, and pic must be
                // a file named image.jpg of type image/jpeg that starts with the JPEG marker
                // bytes. Any partsProblem also fails it.
                const bool positioned = names.size() == 5;
                const bool good =
                    call.partsProblem.empty() &&
                    (names == std::vector<std::string>{"source", "status", "pic"} ||
                     names == std::vector<std::string>{"source", "status", "pic", "lat", "long"}) &&
                    call.parts[0].content == FakeOAuthService::kConsumerKey &&
                    call.parts[2].filename == "image.jpg" &&
                    call.parts[2].contentType == "image/jpeg" &&
                    call.parts[2].content.rfind("\xFF\xD8", 0) == 0 &&
                    (!positioned ||
                     (!call.parts[3].content.empty() && !call.parts[4].content.empty()));
                if (failed(call, !good, "malformed upload " + call.partsProblem)) {
                    reply(response, 400, error(path, 400, "40012:Error: bad upload!"));
                    return;
                }
                reply(response, 200, R"({"id":11,"text":"posted"})");
                return;
            }
            // Every remaining path must pass the header signature check, which is handed the 401
            // body to answer with; when it fails, the handler has nothing more to do.
            if (!headerSigned(call, response,
                              error(path, 401, "40107:Error: signature invalid!"))) {
                return;
            }
            if (path == "/oauth/request_token") {
                requestTokenAnswer(response);
            } else if (path == "/oauth/authorize") {
                // Authorise answers only when asked with oauth_callback=json, otherwise 400. A
                // wrong userId or passwd gets 403 instead of the token and verifier.
                if (failed(call, call.value("oauth_callback") != "json", "callback is not json")) {
                    reply(response, 400, error(path, 400, "bad callback"));
                } else if (call.value("userId") != kUser || call.value("passwd") != kPassword) {
                    reply(response, 403, error(path, 403, "40302:Error: auth faild!"));
                } else {
                    reply(response, 200,
                          std::string(R"({"oauth_token":"request-token","oauth_verifier":")") +
                              kVerifier + "\"}");
                }
            } else if (path == "/oauth/access_token") {
                if (call.value("oauth_verifier") != kVerifier) {
                    reply(response, 401, error(path, 401, "40118:Error: verifier invalid!"));
                } else {
                    accessTokenAnswer(response);
                }
            } else if (path == "/account/verify_credentials.json") {
                reply(response, 200, R"({"id":1404376560,"name":"Ann Example"})");
            } else if (path == "/statuses/update.json") {
                // The form must hold exactly two pairs: "status" first with any value, then
                // "source" equal to the consumer key.
                const bool good =
                    call.form.size() == 2 && call.form[0].first == "status" &&
                    call.form[1] == Pairs::value_type("source", FakeOAuthService::kConsumerKey);
                if (failed(call, !good, "the form is not status and source")) {
                    reply(response, 400, error(path, 400, "bad form"));
                    return;
                }
                reply(response, 200, R"({"id":12,"text":"posted"})");
            } else if (path == "/friendships/create.json" || path == "/friendships/destroy.json") {
                reply(response, 200, R"({"screen_name":")" + call.value("screen_name") + "\"}");
            } else if (path == "/friends/ids.json") {
                reply(response, 200, R"({"ids":[11,12]})");
            } else {
                reply(response, 404, error(path, 404, "not found"));
            }
        },
        {}, port);
}

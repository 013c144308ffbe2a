/*
 * Answers the Kaixin sign-in, user, friends and record paths on top of FakeMicroblogService, which
 * records each call and applies the tests' hang and answer overrides first. Each routed call must
 * pass the Authorization header signature check before anything else. Each path then checks its
 * own method, fields and parts, records a problem through failed() and answers in Kaixin's error
 * shape, or gives its fixed answer. The base class serves the authorisation page at
 * /oauth/authorize before this route runs.
 */
#include "share/FakeKaixinService.h"

#include <httplib.h>

#include "share/FakeOAuthService.h"

namespace {

// The request token step must carry this scope string exactly, with the same words in the same
// order.
constexpr const char* kScope = "basic user_uid user_name friends_uid friends_name create_records";

// `text` is inserted unescaped, so it must hold no quote; error(404, "not found") gives
// {"error_code":404,"error":"not found"}.
std::string error(int code, const std::string& text) {
    return R"({"error_code":)" + std::to_string(code) + R"(,"error":")" + text + "\"}";
}

// The friends pages by "start": three pages, the last one marked by "next" -1.
std::string friendsPage(const std::string& start) {
    // Any start other than "0" or "1" gets the last page, so a client that stops only on next -1
    // makes three calls. The last page also gives one uid as a string.
    if (start == "0") {
        return R"({"users":[{"uid":101,"name":"A"},{"uid":102,"name":"B"}],"next":1})";
    }
    if (start == "1") {
        return R"({"users":[{"uid":103,"name":"C"}],"next":2})";
    }
    return R"({"users":[{"uid":104,"name":"D"},{"uid":"105","name":"E"}],"next":-1})";
}

}  // namespace

FakeKaixinService::FakeKaixinService(int port) {
    start(
        [this](const Call& call, httplib::Response& response) {
            const std::string& path = call.path;
            // A failed check has already been recorded and answered with 401 by headerSigned().
            if (!headerSigned(call, response, error(40101, "signature invalid"))) {
                return;
            }
            const std::map<std::string, std::string> header =
                FakeOAuthService::authorizationPairs(call.authorization);
            // Looks up one decoded header pair and gives an empty string when it is absent, so a
            // missing field and an empty one look alike.
            const auto oauth = [&](const std::string& name) {
                const auto it = header.find(name);
                return it == header.end() ? std::string() : it->second;
            };
            if (path == "/oauth/request_token") {
                if (failed(call,
                           call.method != "GET" || call.value("scope") != kScope ||
                               oauth("oauth_callback").empty(),
                           "not a GET with scope and callback")) {
                    reply(response, 400, error(400, "bad request token request"));
                    return;
                }
                requestTokenAnswer(response);
            } else if (path == "/oauth/access_token") {
                if (failed(call, call.method != "GET" || oauth("oauth_verifier") != "v",
                           "not a GET with the verifier")) {
                    reply(response, 401, error(40102, "verifier invalid"));
                    return;
                }
                accessTokenAnswer(response);
            } else if (path == "/users/me.json") {
                reply(response, 200, R"({"uid":8810,"name":"Ann Example","gender":1})");
            } else if (path == "/friends/me.json") {
                // The paging fields are read from the signed Authorization header, not the query,
                // and num must be exactly "50".
                if (failed(call, oauth("num") != "50" || oauth("start").empty(),
                           "no start and num")) {
                    reply(response, 400, error(400, "bad page"));
                    return;
                }
                reply(response, 200, friendsPage(oauth("start")));
            } else if (path == "/records/add.json") {
                std::vector<std::string> names;
                for (const Part& part : call.parts) {
                    names.push_back(part.name);
                }
                // The part names in their required order: the two text fields, then the seven
                // OAuth fields.
                std::vector<std::string> wanted{"content",
                                                "save_to_album",
                                                "oauth_consumer_key",
                                                "oauth_token",
                                                "oauth_signature_method",
                                                "oauth_signature",
                                                "oauth_timestamp",
                                                "oauth_nonce",
                                                "oauth_version"};
                // Exactly one part beyond the nine means a picture, which must then be named pic
                // and come last.
                if (names.size() == wanted.size() + 1) {
                    wanted.push_back("pic");
                }
                bool good = call.partsProblem.empty() && names == wanted &&
                            call.value("save_to_album") == "1" &&
                            oauth("content") == call.value("content") &&
                            oauth("save_to_album") == "1";
                // Parts 2 to 8 are the OAuth fields, and each must equal the header's value of the
                // same name. The indexes are in range because names == wanted has already held.
                for (size_t i = 2; good && i < 9; ++i) {
                    good = call.parts[i].content == oauth(wanted[i]);
                }
                if (good && wanted.size() == 10) {
                    // Index 9 exists because the names matched all ten wanted names. The content
                    // must start with the PNG signature.
                    const Part& pic = call.parts[9];
                    good = pic.filename == "pic" && pic.contentType == "image/png" &&
                           pic.content.rfind("\x89PNG", 0) == 0;
                }
                if (failed(call, !good, "malformed record " + call.partsProblem)) {
                    reply(response, 400, error(400, "bad record"));
                    return;
                }
                reply(response, 200, R"({"rid":"r-1"})");
            } else {
                reply(response, 404, error(404, "not found"));
            }
        },
        "/oauth/authorize", port);
}

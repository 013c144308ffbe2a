/*
 * Hands the FakeMicroblogService base one handler for every request, along with the authorisation
 * page's path and the port. The handler gathers the fields from the query (GET) or the form, plus
 * every multipart part except "pic". It recomputes the signature over those fields in arrival
 * order and checks the nonce, and only then dispatches on the path, where each endpoint checks its
 * exact field order and values. Answers and refusals are built by envelope(), which puts the same
 * number in "ret" and "errcode".
 */
#include "share/FakeQQService.h"

#include <httplib.h>

#include "share/FakeOAuthService.h"

namespace {

// data is inserted as raw JSON and defaults to null.
std::string envelope(int ret, const std::string& msg, const std::string& data = "null") {
    return R"({"ret":)" + std::to_string(ret) + R"(,"msg":")" + msg + R"(","errcode":)" +
           std::to_string(ret) + R"(,"data":)" + data + "}";
}

// The fields' names in the order they came.
std::vector<std::string> names(const FakeMicroblogService::Pairs& pairs) {
    std::vector<std::string> found;
    for (const auto& pair : pairs) {
        found.push_back(pair.first);
    }
    return found;
}

// These are the OAuth names a form body must end with, in this order. withTail({"name", "format"})
// gives those two names followed by these seven.
const std::vector<std::string> kOAuthTail{
    "oauth_consumer_key", "oauth_token", "oauth_signature_method", "oauth_signature",
    "oauth_timestamp",    "oauth_nonce", "oauth_version"};

std::vector<std::string> withTail(std::vector<std::string> head) {
    head.insert(head.end(), kOAuthTail.begin(), kOAuthTail.end());
    return head;
}

}  // namespace

FakeQQService::FakeQQService(int port) {
    start(
        [this](const Call& call, httplib::Response& response) {
            const std::string& path = call.path;
            // The fields are copied so the parts can be appended. "pic" stays out because the
            // picture is not among the signed pairs.
            Pairs fields = call.method == "GET" ? call.query : call.form;
            for (const Part& part : call.parts) {
                if (part.name != "pic") {
                    fields.emplace_back(part.name, part.content);
                }
            }
            std::string signature;
            Pairs signedPairs;
            std::string nonce;
            for (const auto& [name, value] : fields) {
                if (name == "oauth_signature") {
                    signature = value;
                } else {
                    signedPairs.emplace_back(name, value);
                }
                if (name == "oauth_nonce") {
                    nonce = value;
                }
            }
            // oauth_signature is left out of the signed pairs, and the rest keep their arrival
            // order. An Authorization header is refused even when the signature checks out.
            std::string why = signatureProblem(call.method, call.url, signedPairs, signature);
            if (!call.authorization.empty()) {
                why = "an Authorization header";
            }
            // The nonce is parsed only if it is all digits, non-empty and under 12 characters, so
            // stoll cannot overflow; otherwise n is -1. Accepted values run from 123400 to
            // 9999998: "123400" passes, while "123399" and "9999999" fail.
            const long long n = nonce.find_first_not_of("0123456789") == std::string::npos &&
                                        !nonce.empty() && nonce.size() < 12
                                    ? std::stoll(nonce)
                                    : -1;
            // The nonce is checked only once the signature has passed, so a single reason is
            // reported.
            if (why.empty() && (n < 123400 || n >= 123400 + 9876599)) {
                why = "nonce " + nonce + " out of range";
            }
            if (failed(call, !why.empty(), why)) {
                reply(response, 401, envelope(3, "check sign error"));
                return;
            }
            if (path == "/cgi-bin/request_token") {
                if (failed(call, call.value("oauth_callback").empty(), "no callback")) {
                    reply(response, 400, envelope(1, "no callback"));
                    return;
                }
                requestTokenAnswer(response);
            } else if (path == "/cgi-bin/access_token") {
                if (call.value("oauth_verifier") != "v") {
                    reply(response, 401, envelope(3, "verifier error"));
                    return;
                }
                accessTokenAnswer(response);
            } else if (path == "/api/user/info") {
                if (failed(call, call.value("Format") != "json", "no Format json")) {
                    reply(response, 400, envelope(1, "format error"));
                    return;
                }
                reply(response, 200, envelope(0, "ok", R"({"name":"ann_t","nick":"Ann"})"));
            } else if (path == "/api/t/add") {
                // The body: the form parameters, then the OAuth pairs.
                const bool good = names(call.form) == withTail({"content", "format", "clientip"}) &&
                                  call.value("format") == "json" &&
                                  call.value("clientip") == "127.0.0.1";
                if (failed(call, !good, "the form is not content, format, clientip, OAuth")) {
                    reply(response, 400, envelope(1, "param error"));
                    return;
                }
                reply(response, 200, envelope(0, "ok", R"({"id":"1","time":1})"));
            } else if (path == "/api/t/add_pic") {
                std::vector<std::string> parts;
                for (const Part& part : call.parts) {
                    parts.push_back(part.name);
                }
                // The picture post has its own fixed order: the OAuth fields are mixed in among
                // the text fields, and "pic" comes last.
                const std::vector<std::string> wanted{
                    "oauth_timestamp", "oauth_version",          "content",     "clientip",
                    "format",          "oauth_consumer_key",     "oauth_token", "oauth_signature",
                    "oauth_nonce",     "oauth_signature_method", "pic"};
                // parts[10] is read only after parts == wanted has shown there are eleven parts.
                // The picture must be named image.jpg, be sent as octet-stream and start with the
                // bytes FF D8.
                const bool good = call.partsProblem.empty() && parts == wanted &&
                                  call.parts[10].filename == "image.jpg" &&
                                  call.parts[10].contentType == "application/octet-stream" &&
                                  call.parts[10].content.rfind("\xFF\xD8", 0) == 0;
                if (failed(call, !good, "malformed picture post " + call.partsProblem)) {
                    reply(response, 400, envelope(1, "param error"));
                    return;
                }
                reply(response, 200, envelope(0, "ok", R"({"id":"2","time":2})"));
            } else if (path == "/api/friends/add" || path == "/api/friends/del") {
                const bool good = names(call.form) == withTail({"name", "format"});
                if (failed(call, !good, "the form is not name, format, OAuth")) {
                    reply(response, 400, envelope(1, "param error"));
                    return;
                }
                reply(response, 200, envelope(0, "ok"));
            } else if (path == "/api/friends/idollist") {
                if (call.value("reqnum") != "30" || call.value("format") != "json") {
                    reply(response, 400, envelope(1, "param error"));
                } else if (call.value("startindex") == "0") {
                    reply(response, 200,
                          envelope(0, "ok",
                                   R"({"hasnext":0,"info":[{"name":"amy"},{"name":"bob"}]})"));
                } else {
                    reply(response, 200,
                          envelope(0, "ok", R"({"hasnext":1,"info":[{"name":"cat"}]})"));
                }
            } else {
                reply(response, 404, envelope(1, "not found"));
            }
        },
        "/cgi-bin/authorize", port);
}

/*
 * Answers the NetEase sign-in, user, status, picture and follow paths through
 * FakeMicroblogService. Each routed call must first pass the Authorization header check together
 * with its query and form pairs. The status form and the upload's single part are checked
 * strictly, and problems are recorded through failed(). statuses() reads the posted texts back
 * from the recorded calls.
 */
#include "share/FakeNetEaseService.h"

#include <httplib.h>

namespace {

// The error_code is written as a JSON string: error("/x", 404, "not found") gives
// "error_code":"404". The path and message go in unescaped.
std::string error(const std::string& path, int code, const std::string& message) {
    return R"({"request":")" + path + R"(","error_code":")" + std::to_string(code) +
           R"(","message":")" + message + "\"}";
}

}  // namespace

FakeNetEaseService::FakeNetEaseService(int port) {
    start(
        [this](const Call& call, httplib::Response& response) {
            // Every routed path, the token steps included, is refused with 401 unless the header
            // signature holds.
            if (!headerSigned(call, response, error(call.path, 401, "signature_invalid"))) {
                return;
            }
            if (call.path == "/oauth/request_token") {
                requestTokenAnswer(response);
            } else if (call.path == "/oauth/access_token") {
                accessTokenAnswer(response);
            } else if (call.path == "/account/verify_credentials.json") {
                reply(response, 200, R"({"id":"-5467816378841212921","name":"Ann Example"})");
            } else if (call.path == "/statuses/update.json") {
                // The form must hold exactly one pair, named status, so any extra field is
                // refused.
                if (failed(call, call.form.size() != 1 || call.form[0].first != "status",
                           "the form is not one status")) {
                    reply(response, 400, error(call.path, 400, "bad form"));
                    return;
                }
                reply(response, 200, R"({"id":"7","text":"posted"})");
            } else if (call.path == "/statuses/upload.json") {
                // Requires exactly one part, named pic, with this filename and type, whose content
                // starts with the JPEG start-of-image bytes.
                const bool good = call.partsProblem.empty() && call.parts.size() == 1 &&
                                  call.parts[0].name == "pic" &&
                                  call.parts[0].filename == "image.jpg" &&
                                  call.parts[0].contentType == "image/jpeg" &&
                                  call.parts[0].content.rfind("\xFF\xD8", 0) == 0;
                if (failed(call, !good, "malformed upload " + call.partsProblem)) {
                    reply(response, 400, error(call.path, 400, "bad upload"));
                    return;
                }
                reply(response, 200,
                      std::string(R"({"upload_image_url":")") + kPictureAddress + "\"}");
            } else if (call.path == "/friendships/create.json" ||
                       call.path == "/friendships/destroy.json") {
                // Follow and unfollow both echo the screen_name from the query, form or parts,
                // unescaped.
                reply(response, 200, R"({"screen_name":")" + call.value("screen_name") + "\"}");
            } else {
                reply(response, 404, error(call.path, 404, "not found"));
            }
        },
        "/oauth/authenticate", port);
}

std::vector<std::string> FakeNetEaseService::statuses() const {
    std::vector<std::string> posted;
    // Every recorded call to the path counts, refused ones included, and a call without status
    // adds an empty string.
    for (const Call& call : calls("/statuses/update.json")) {
        posted.push_back(call.value("status"));
    }
    return posted;
}

/*
 * Answers a fake Facebook's graph and old-style method requests, checking each strictly and
 * recording a problem for what it would refuse. keyFor in the header makes the request path itself
 * the key that serve switches on. expect compares the HTTP method and the parameter names, and
 * serve builds the reply in the service's own JSON shapes. The server starts in the constructor
 * and stops in the destructor.
 */
#include "share/FakeFacebookService.h"

#include <algorithm>
#include <cctype>

namespace {

// True when the text is exactly count characters of decimal digits, also allowing lower-case a to
// f when hex is set; upper-case hex is always refused.
bool digits(const std::string& text, size_t count, bool hex = false) {
    return text.size() == count && std::all_of(text.begin(), text.end(), [hex](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (hex && c >= 'a' && c <= 'f');
           });
}

// Method refusals are sent with status 200 in serve, so only this body carries the error.
std::string methodError(int code, const std::string& message) {
    return R"({"error_code":)" + std::to_string(code) + R"(,"error_msg":")" + message +
           R"(","request_args":[]})";
}

}  // namespace

FakeFacebookService::FakeFacebookService()
    : FakeSocialService("/dialog/oauth", "publish_stream,offline_access") {
    start();
}

FakeFacebookService::~FakeFacebookService() {
    stop();
}

bool FakeFacebookService::clientIdIsGood(const std::string& clientId) const {
    // A client id must be exactly 15 decimal digits.
    return digits(clientId, 15);
}

// The graph path refuses a bad token with status 400 and a graph error; every other path answers
// 200 with a method error instead.
FakeSocialService::Answer FakeFacebookService::refusedToken(const std::string& key) const {
    if (key == "/me") {
        return {400,
                R"({"error":{"type":"OAuthException","message":"Invalid OAuth access token."}})"};
    }
    return {200, methodError(190, "Invalid OAuth 2.0 Access Token")};
}

bool FakeFacebookService::expect(const std::string& key, const std::string& method,
                                 const std::string& wanted, const Params& params,
                                 std::vector<std::string> const& names) {
    // The access token is left out, and got is compared with the sorted expected names. The match
    // therefore holds only when params yields its names in sorted order, with no extras, none
    // missing, and the wanted HTTP method.
    std::vector<std::string> got;
    for (const auto& [name, value] : params) {
        if (name != "access_token") {
            got.push_back(name);
        }
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    if (method != wanted || got != sorted) {
        std::string list;
        for (const std::string& name : got) {
            list += name + " ";
        }
        problem(key + ": " + method + " with " + list);
        return false;
    }
    return true;
}

FakeSocialService::Answer FakeFacebookService::serve(const std::string& key,
                                                     const std::string& method,
                                                     const Params& params, const Files& files) {
    // A missing parameter reads as empty, so a missing format is reported just like a wrong one.
    const auto value = [&](const std::string& name) {
        const auto it = params.find(name);
        return it == params.end() ? std::string() : it->second;
    };
    if (key == "/me") {
        if (!expect(key, method, "GET", params, {})) {
            return {400, R"({"error":{"type":"GraphMethodException","message":"Bad request"}})"};
        }
        return {200, std::string(R"({"id":")") + kUserId + R"(","name":")" + kUserName +
                         R"(","locale":"en_US"})"};
    }
    // A method call without format=json is only recorded as a problem, and it is still served.
    if (key.rfind("/method/", 0) == 0 && value("format") != "json") {
        problem(key + ": format " + value("format"));
    }
    if (key == "/method/photos.upload") {
        const auto picture = files.find("picture");
        // The upload needs caption and format as parameters plus exactly one file. That file must
        // be named picture, be typed image/jpeg, carry a file name, and have content starting with
        // those two bytes.
        if (!expect(key, method, "POST", params, {"caption", "format"}) || files.size() != 1 ||
            picture == files.end() || picture->second.contentType != "image/jpeg" ||
            picture->second.filename.empty() || picture->second.content.rfind("\xFF\xD8", 0) != 0) {
            problem(key + ": malformed upload");
            return {200, methodError(324, "Requires upload file")};
        }
        return {200, std::string(R"({"pid":"100001_9","aid":"100001_1","owner":")") + kUserId +
                         R"(","src":"http://photos.example/9.jpg"})"};
    }
    if (key == "/method/stream.publish") {
        if (!expect(key, method, "GET", params, {"message", "format"})) {
            return {200, methodError(100, "Invalid parameter")};
        }
        // This method answers the new post's id as a bare JSON string.
        return {200, "\"100001_555\""};
    }
    if (key == "/method/friends.getAppUsers") {
        // The session key must be 32 characters of digits or lower-case hex letters.
        if (!expect(key, method, "GET", params, {"session_key", "format"}) ||
            !digits(value("session_key"), 32, true)) {
            return {200, methodError(102, "Session key invalid or no longer valid")};
        }
        return {200, "[2001,2002]"};
    }
    // Any other path gets 404.
    return {404, methodError(3, "Unknown method")};
}

/*
 * Supplies the FakeSocialService hooks for Renren: which client ids pass, what key names a
 * request, how a bad token is refused, and what each key answers. The constructor starts the
 * service and the destructor stops it. Every refusal in serve() carries status 200 and an
 * apiError() body, and most mismatches are also recorded with problem().
 */
#include "share/FakeRenrenService.h"

#include <algorithm>

namespace {

// request_args is the same fixed list whatever was sent.
std::string apiError(int code, const std::string& message) {
    return R"({"error_code":)" + std::to_string(code) + R"(,"error_msg":")" + message +
           R"(","request_args":[{"key":"v","value":"1.0"}]})";
}

}  // namespace

FakeRenrenService::FakeRenrenService() : FakeSocialService("/oauth/authorize", "photo_upload") {
    start();
}

FakeRenrenService::~FakeRenrenService() {
    stop();
}

bool FakeRenrenService::clientIdIsGood(const std::string& clientId) const {
    // The id must be exactly 32 lowercase hexadecimal characters, so an uppercase letter or a
    // 31-character id fails.
    return clientId.size() == 32 && std::all_of(clientId.begin(), clientId.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string FakeRenrenService::keyFor(const std::string& path, const Params& params) const {
    const auto method = params.find("method");
    // A request to /restserver.do with method=photos.upload is keyed "photos.upload". Any other
    // path, or the API address without "method", is keyed by its path.
    return path == "/restserver.do" && method != params.end() ? method->second : path;
}

FakeSocialService::Answer FakeRenrenService::refusedToken(const std::string&) const {
    // A bad token is refused in the body, under HTTP 200, with error 2002.
    return {200, apiError(2002, "invalid session key")};
}

FakeSocialService::Answer FakeRenrenService::serve(const std::string& key,
                                                   const std::string& method, const Params& params,
                                                   const Files& files) {
    // The names are taken in the order params yields them. Each list below must match exactly, so
    // an extra or missing field fails.
    std::vector<std::string> names;
    for (const auto& [name, value] : params) {
        names.push_back(name);
    }
    const auto value = [&](const std::string& name) {
        const auto it = params.find(name);
        return it == params.end() ? std::string() : it->second;
    };
    if (method != "POST" || value("v") != "1.0" || value("format") != "JSON") {
        problem(key + ": " + method + " v=" + value("v") + " format=" + value("format"));
        return {200, apiError(1, "Unknown error")};
    }
    using Names = std::vector<std::string>;
    if (key == "users.getInfo") {
        if (names != Names{"access_token", "fields", "format", "method", "v"} ||
            value("fields") != "uid,name" || !files.empty()) {
            problem(key + ": unexpected parameters");
            return {200, apiError(100, "Invalid parameter")};
        }
        return {200, "[{\"uid\":" + std::to_string(kUserId) + R"(,"name":")" + kUserName +
                         R"(","tinyurl":"http://hdn.example/t.jpg"}])"};
    }
    if (key == "photos.upload") {
        const auto upload = files.find("upload");
        // The upload needs exactly one file part, "upload", with a filename, type image/jpeg and
        // content starting with the bytes FF D8.
        if (names != Names{"access_token", "caption", "format", "method", "v"} ||
            files.size() != 1 || upload == files.end() || upload->second.filename.empty() ||
            upload->second.contentType != "image/jpeg" ||
            upload->second.content.rfind("\xFF\xD8", 0) != 0) {
            problem(key + ": malformed upload");
            return {200, apiError(20102, "No upload file")};
        }
        return {200,
                "{\"pid\":5001,\"aid\":0,\"src\":\"http://fmn.example/5001.jpg\","
                "\"caption\":\"\"}"};
    }
    if (key == "friends.getAppFriends") {
        // Unexpected parameters are only recorded here; the friend list is still returned.
        if (names != Names{"access_token", "format", "method", "v"}) {
            problem(key + ": unexpected parameters");
        }
        return {200, "[7002,7003]"};
    }
    // An unknown method is refused without recording a problem.
    return {200, apiError(3, "Unknown method")};
}

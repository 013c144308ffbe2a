// A fake Renren on 127.0.0.1 (cpp-httplib): the sign-in page ("/oauth/authorize") and the one
// API address "/restserver.do", where every request is a POST naming its method ("method") with
// "v" = "1.0", "format" = "JSON" and the access token, read strictly (FakeSocialService):
// "users.getInfo" ("fields" = "uid,name"), "photos.upload" (multipart: "upload" as a JPEG file
// part, "caption") and "friends.getAppFriends". Refusals come in the service's shape
// {"error_code", "error_msg", "request_args"}. Requests are known by their method.
#pragma once

#include "share/FakeSocialService.h"

class FakeRenrenService : public FakeSocialService {
public:
    static constexpr int kUserId = 7001;
    static constexpr const char* kUserName = "Li Example";

    FakeRenrenService();
    ~FakeRenrenService() override;

protected:
    bool clientIdIsGood(const std::string& clientId) const override;
    std::string keyFor(const std::string& path, const Params& params) const override;
    Answer refusedToken(const std::string& key) const override;
    Answer serve(const std::string& key, const std::string& method, const Params& params,
                 const Files& files) override;
};

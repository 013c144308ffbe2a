// A fake Facebook on 127.0.0.1 (cpp-httplib): the sign-in page ("/dialog/oauth"), the graph's
// "/me", and the older methods "/method/photos.upload" (multipart: "picture" as a JPEG file part,
// "caption"), "/method/stream.publish" ("message") and "/method/friends.getAppUsers"
// ("session_key"), each read strictly (FakeSocialService) and answered in the service's shapes:
// graph refusals as {"error": {"type", "message"}}, method refusals as
// {"error_code", "error_msg"}. One host serves all three roles.
#pragma once

#include "share/FakeSocialService.h"

class FakeFacebookService : public FakeSocialService {
public:
    static constexpr const char* kUserId = "100001";
    static constexpr const char* kUserName = "Ann Example";

    FakeFacebookService();
    ~FakeFacebookService() override;

protected:
    bool clientIdIsGood(const std::string& clientId) const override;
    std::string keyFor(const std::string& path, const Params&) const override { return path; }
    Answer refusedToken(const std::string& key) const override;
    Answer serve(const std::string& key, const std::string& method, const Params& params,
                 const Files& files) override;

private:
    // Whether the request has exactly these parameter names (and the token); a problem if not.
    bool expect(const std::string& key, const std::string& method, const std::string& wanted,
                const Params& params, const std::vector<std::string>& names);
};

// A fake Flickr on 127.0.0.1 (cpp-httplib): the REST endpoint's sign-in calls (getFrob, getToken)
// and contacts, the authorisation page and the upload endpoint, on one host. Every call's MD5
// api_sig is recomputed here with OpenSSL (nothing of the application's signer), queries and
// multipart bodies are read strictly (FakeBodies), the API key, frob and token are checked, and
// the service's own shapes are answered: JSON with "stat" "ok" or "fail" and a "message" for the
// REST calls, an XML photo id for an upload, and for a refused upload status 401 with a JSON
// "error". A path can be made to answer otherwise, or to hang.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "share/FakeBodies.h"
#include "share/FakeServiceScript.h"

class FakeFlickrService {
public:
    static constexpr const char* kApiKey = "9f2c4e6a8b0d1f3e5a7c9e1b3d5f7a90";
    static constexpr const char* kSecret = "4b1d8e2f6a0c3e5d";
    static constexpr const char* kFrob = "72157600000000001-frob";
    static constexpr const char* kToken = "72157600000000002-token";
    static constexpr const char* kUserId = "12037949@N00";
    static constexpr const char* kUserName = "Ann Example";

    struct Upload {
        std::string description;
        std::string photo;
    };

    FakeFlickrService();
    ~FakeFlickrService();

    QString baseUrl() const { return m_http.baseUrl(); }
    FakeServiceScript& script() { return m_script; }
    std::vector<std::string> problems() const { return m_script.problems(); }
    int requestCount(const std::string& path) const { return m_script.requestCount(path); }
    std::vector<Upload> uploads() const;
    // The REST methods called, in order.
    std::vector<std::string> methods() const;

    // The api_sig of these pairs: MD5 of the secret and every name and value sorted by name.
    static std::string signature(fakebodies::Pairs pairs, const std::string& secret);

private:
    mutable std::mutex m_mutex;
    std::vector<Upload> m_uploads;
    std::vector<std::string> m_methods;
    FakeServiceScript m_script;
    LoopbackHttpServer m_http;
};

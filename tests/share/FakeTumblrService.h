// A fake Tumblr on 127.0.0.1 (cpp-httplib): the sign-in check and the write endpoint with its
// text, link and photo posts. It reads form bodies and multipart bodies strictly (FakeBodies,
// nothing of the application's writers), checks the e-mail address and password of every
// request against its one account, and answers as the service does: 200 for a good sign-in, 201
// with the post's id for a post, 403 "Invalid credentials." for a wrong pair, 400 for a malformed
// request. A path can be made to answer otherwise, or to hang.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "share/FakeBodies.h"
#include "share/FakeServiceScript.h"

class FakeTumblrService {
public:
    // The one account; the password holds every character a form must encode.
    static constexpr const char* kEmail = "ann+tumblr@example.com";
    static constexpr const char* kPassword = "p&ss+w=rd #1%";

    struct Post {
        fakebodies::Pairs fields;  // as sent, in order (the picture's part as "data")
        std::string photo;         // the picture's bytes of a photo post
        std::string photoHeaders;  // the picture part's header names, in order, joined by "|"
    };

    FakeTumblrService();
    ~FakeTumblrService();

    QString baseUrl() const { return m_http.baseUrl(); }
    FakeServiceScript& script() { return m_script; }
    std::vector<std::string> problems() const { return m_script.problems(); }
    int requestCount(const std::string& path) const { return m_script.requestCount(path); }
    std::vector<Post> posts() const;
    // The values of `name` in a post's fields, joined.
    static std::string field(const Post& post, const std::string& name);

private:
    mutable std::mutex m_mutex;
    std::vector<Post> m_posts;
    FakeServiceScript m_script;
    LoopbackHttpServer m_http;
};

/*
 * Answers every POST of the fake Tumblr service from one handler. The script object gets the first
 * say; then the body is parsed strictly as a form or, for /api/write only, as multipart. Both
 * /api/authenticate and /api/write need the known email and password as the first two fields. A
 * write must also list its fields in the exact order orderIsRight builds for its kind, and is then
 * kept in m_posts for posts(). Each malformed request is refused with 400 and recorded through the
 * script's problem.
 */
#include "share/FakeTumblrService.h"

#include <httplib.h>

namespace {

constexpr size_t kMaxBody = 32 * 1024 * 1024;

// Only the first two fields count here, and they must be email then password.
bool credentialsMatch(const fakebodies::Pairs& fields) {
    return fields.size() >= 2 &&
           fields[0] == std::pair<std::string, std::string>("email", FakeTumblrService::kEmail) &&
           fields[1] ==
               std::pair<std::string, std::string>("password", FakeTumblrService::kPassword);
}

std::string names(const fakebodies::Pairs& fields) {
    std::string text;
    for (const auto& [name, value] : fields) {
        text += (text.empty() ? "" : ",") + name;
    }
    return text;
}

// The order of a post's fields the service expects, by its type, given which optional fields
// were sent.
bool orderIsRight(const fakebodies::Pairs& fields, bool multipart) {
    // For a form post with tags, want grows to email,password,send-to-twitter,tags,private,type.
    // It then ends with url (and name if sent) when the type is link, else with title if sent and
    // then body.
    std::vector<std::string> want{"email", "password"};
    const auto has = [&](const std::string& name) {
        for (const auto& [n, v] : fields) {
            if (n == name) {
                return true;
            }
        }
        return false;
    };
    if (multipart) {
        want.push_back("type");
        for (const char* optional : {"tags", "caption", "slug"}) {
            if (has(optional)) {
                want.push_back(optional);
            }
        }
        want.insert(want.end(), {"private", "twitter", "data"});
    } else {
        want.push_back("send-to-twitter");
        for (const char* optional : {"tags", "slug"}) {
            if (has(optional)) {
                want.push_back(optional);
            }
        }
        want.insert(want.end(), {"private", "type"});
        // Once "type" is pushed, want.size() - 1 is where type must stand in fields; with no tags
        // or slug that is index 4. A fields list too short gives an empty type, which takes the
        // title-and-body order.
        const std::string type =
            fields.size() > want.size() - 1 ? fields[want.size() - 1].second : std::string();
        if (type == "link") {
            want.push_back("url");
            if (has("name")) {
                want.push_back("name");
            }
        } else {
            if (has("title")) {
                want.push_back("title");
            }
            want.push_back("body");
        }
    }
    std::string expected;
    for (const auto& name : want) {
        expected += (expected.empty() ? "" : ",") + name;
    }
    // Comparing the joined names checks order and count together, so an extra, missing or repeated
    // field fails.
    return names(fields) == expected;
}

}  // namespace

FakeTumblrService::FakeTumblrService() {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        const std::string& body = request.body;
        const std::string& path = request.path;
        // When intercept has answered, nothing else here runs.
        if (m_script.intercept(path, response, m_http)) {
            return;
        }
        const auto refuse = [&](int status, const std::string& why, const std::string& text) {
            m_script.problem(path + ": " + why);
            response.status = status;
            response.set_content(text, "text/plain");
        };
        const std::string type = FakeServiceScript::contentType(request);
        // Whether the boundary is empty also tells orderIsRight which field order to expect.
        const std::string boundary = fakebodies::boundaryOf(type);
        Post post;
        std::string why;
        if (type == "application/x-www-form-urlencoded") {
            const auto pairs = fakebodies::formPairs(body, &why);
            if (!pairs) {
                return refuse(400, why, "Malformed request.");
            }
            post.fields = *pairs;
        } else if (!boundary.empty() && path == "/api/write") {
            const auto parts = fakebodies::multipart(body, boundary, &why);
            if (!parts) {
                return refuse(400, why, "Malformed request.");
            }
            for (const fakebodies::Part& part : *parts) {
                // A file part stays in fields with an empty value so its name still counts for
                // order. The photo bytes go to post.photo, with its header names joined by "|" in
                // the order read.
                post.fields.emplace_back(part.name, part.filename ? "" : part.content);
                if (part.name == "data") {
                    post.photo = part.content;
                    for (const auto& header : part.headerNames) {
                        post.photoHeaders += (post.photoHeaders.empty() ? "" : "|") + header;
                    }
                    // The data part must be named upload.jpg, have an image/jpeg content type and
                    // begin with the JPEG marker bytes.
                    if (part.filename != "upload.jpg" || part.headers.count("content-type") == 0 ||
                        part.headers.at("content-type") != "image/jpeg" ||
                        post.photo.rfind("\xFF\xD8", 0) != 0) {
                        return refuse(400, "the photo part is not a JPEG upload", "Bad photo.");
                    }
                }
            }
        } else {
            return refuse(400, "content type " + type, "Malformed request.");
        }
        if (path == "/api/authenticate") {
            if (names(post.fields) != "email,password") {
                return refuse(400, "sign-in fields " + names(post.fields), "Malformed request.");
            }
            if (!credentialsMatch(post.fields)) {
                response.status = 403;
                response.set_content("Invalid credentials.", "text/plain");
                return;
            }
            response.set_content(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tumblr version=\"1.0\">"
                "<user can-upload-audio=\"1\" can-upload-video=\"1\"/></tumblr>",
                "text/xml");
            return;
        }
        // Other paths get 404 only after their body parsed, so a bad body still gets 400 first.
        if (path != "/api/write") {
            response.status = 404;
            response.set_content("Not found.", "text/plain");
            return;
        }
        // Credentials are checked before field order, so a wrong password gets 403 even when the
        // order is also wrong.
        if (!credentialsMatch(post.fields)) {
            response.status = 403;
            response.set_content("Invalid credentials.", "text/plain");
            return;
        }
        if (!orderIsRight(post.fields, !boundary.empty())) {
            return refuse(400, "post fields " + names(post.fields), "Malformed request.");
        }
        {
            const std::lock_guard lock(m_mutex);
            m_posts.push_back(post);
        }
        response.status = 201;
        response.set_content("9876543210", "text/plain");
    };
    m_http.http().set_payload_max_length(kMaxBody);
    FakeServiceScript::readMultipartRaw(m_http.http());
    m_http.http().Post(R"(/.*)", handler);
    (void)m_http.start();
}

FakeTumblrService::~FakeTumblrService() {
    m_http.stop();
}

std::vector<FakeTumblrService::Post> FakeTumblrService::posts() const {
    const std::lock_guard lock(m_mutex);
    return m_posts;
}

// Joins the values of every field with that name in order: an absent field gives "", and a
// repeated one runs its values together.
std::string FakeTumblrService::field(const Post& post, const std::string& name) {
    std::string value;
    for (const auto& [n, v] : post.fields) {
        if (n == name) {
            value += v;
        }
    }
    return value;
}

// The sign-in form of the fake services, written as real services write theirs: a user name and
// password form whose submit goes through the page's script, which sets a cookie and fills a
// field the server checks; without the script (or without the cookie) the server refuses the
// post. A good post is sent on to the callback address with a redirect.
#pragma once

#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace fakesignin {

constexpr const char* kUser = "ann";
constexpr const char* kPassword = "pa55 word";

// The page whose form posts to `action`; `extraHtml` follows the form (a refusal link, ...).
std::string page(const std::string& action, const std::string& extraHtml = {});
// Answers a post of the form: a redirect to `callback` when it came through the page's script
// with the user's name and password, else the page again with the reason (and false).
bool answer(const httplib::Request& request, httplib::Response& response,
            const std::string& callback, std::string* why);

}  // namespace fakesignin

/*
 * Serves and checks a sign-in form whose submit must pass through the page's own script. page
 * builds the HTML with an inline submit listener that sets a cookie and fills a hidden "proof"
 * field. answer then demands both, plus the known user name and password, before redirecting to
 * the callback. A client that posts the form without running the script is refused and shown the
 * page again.
 */
#include "share/FakeSignInForm.h"

#include <httplib.h>

#include <algorithm>

namespace fakesignin {
namespace {

// What the page's script writes; the server finds it only when the script ran.
constexpr const char* kCookie = "signin=s3ss10n";
constexpr const char* kProof = "proof-of-script";

// Escapes the characters that would end or break the double-quoted action attribute (&, " and <);
// every other character passes through unchanged, and an empty text gives an empty result.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '<':
                out += "&lt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string page(const std::string& action, const std::string& extraHtml) {
    return std::string(
               "<!DOCTYPE html><html><head><title>Sign in</title></head><body>"
               "<h1>Sign in to allow the application</h1>"
               "<form id=\"signin\" method=\"post\" action=\"") +
           escaped(action) +
           "\">"
           "<p><input id=\"user\" name=\"user\" autocomplete=\"off\" "
           "style=\"width:200px;height:30px\"></p>"
           "<p><input id=\"password\" name=\"password\" type=\"password\" "
           "style=\"width:200px;height:30px\"></p>"
           "<input id=\"proof\" name=\"proof\" type=\"hidden\">"
           "<p><button id=\"allow\" type=\"submit\" style=\"width:120px;height:40px\">Allow"
           "</button></p></form>" +
           extraHtml +
           "<script>document.getElementById('signin').addEventListener('submit', function () {"
           "document.cookie = '" +
           kCookie +
           "; path=/';"
           "document.getElementById('proof').value = '" +
           kProof + "'; });</script></body></html>";
}

bool answer(const httplib::Request& request, httplib::Response& response,
            const std::string& callback, std::string* why) {
    // The checks run in order: cookie, proof field, then credentials, so only the first failure is
    // reported. A post with neither cookie nor proof is named as missing the cookie.
    std::string problem;
    const std::string cookies = request.get_header_value("Cookie");
    // A substring search, so the cookie may sit among others in the header.
    if (cookies.find(kCookie) == std::string::npos) {
        problem = "the sign-in post came without the page's cookie";
    } else if (request.get_param_value("proof") != kProof) {
        problem = "the sign-in post did not come through the page's script";
    } else if (request.get_param_value("user") != kUser ||
               request.get_param_value("password") != kPassword) {
        problem = "wrong user name or password";
    }
    if (problem.empty()) {
        response.set_redirect(callback);
        return true;
    }
    if (why != nullptr) {
        *why = problem;
    }
    // The refusal page posts back to the path this post came to, with the reason above the form.
    response.set_content("<p>" + problem + "</p>" + page(request.path), "text/html");
    return false;
}

}  // namespace fakesignin

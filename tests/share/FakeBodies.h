// Strict readers of request bodies for the fake services, written apart from the application's
// own writers: a form body (application/x-www-form-urlencoded, "+" a space, every "%" followed by
// two hexadecimal digits) and a multipart/form-data body (RFC 2046 and RFC 7578: an empty
// preamble, each part's headers well formed with a form-data disposition, the close delimiter
// last and nothing after it). Malformed input gives nullopt and says why.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fakebodies {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Part {
    std::string name;
    std::optional<std::string> filename;
    std::map<std::string, std::string> headers;  // names in lower case
    std::vector<std::string> headerNames;        // as written, in order
    std::string content;
};

std::optional<Pairs> formPairs(const std::string& text, std::string* why);
std::optional<std::vector<Part>> multipart(const std::string& body, const std::string& boundary,
                                           std::string* why);
// The boundary of a "multipart/form-data; boundary=..." content type; empty when it is not one.
std::string boundaryOf(const std::string& contentType);

}  // namespace fakebodies

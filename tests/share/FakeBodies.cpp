/*
 * Parses form and multipart request bodies strictly for the fakes, returning nullopt with a reason
 * instead of accepting a doubtful body. formPairs splits a form body on '&' and percent-decodes
 * each name and value through decode. multipart walks the body delimiter by delimiter, reads each
 * part's header lines, requires a form-data disposition through readDisposition, and keeps the
 * content up to the next delimiter. boundaryOf takes the boundary out of a content type so callers
 * can hand it to multipart. No state is kept between calls.
 */
#include "share/FakeBodies.h"

#include <algorithm>
#include <cctype>

namespace fakebodies {

namespace {

// Gives the value of one hexadecimal digit in either case, or -1 so decode can refuse it; for
// example 'B' gives 11.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Percent-decodes one name or value: "c+d" gives "c d" and "1%262" gives "1&2", but "%2" at the
// end returns nullopt because each '%' needs two hex digits.
std::optional<std::string> decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Each digit is read only when it lies inside the text, so a trailing "%" or "%x"
            // cannot read past the end.
            const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            out += static_cast<char>(high * 16 + low);
            // Skips the two digits just used; the loop's own increment passes the '%'.
            i += 2;
        } else if (c == '+') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// `form-data; name="x"; filename="y"`: the name and the file name when there is one.
bool readDisposition(const std::string& value, Part& part) {
    // The value must begin with "form-data", and each parameter after it must have the form ";
    // key=\"text\"", where only name and filename are known keys.
    if (value.rfind("form-data", 0) != 0) {
        return false;
    }
    // 9 is the length of "form-data", so parsing resumes right after it.
    size_t at = 9;
    bool named = false;
    while (at < value.size()) {
        if (value.compare(at, 2, "; ") != 0) {
            return false;
        }
        at += 2;
        const size_t eq = value.find("=\"", at);
        if (eq == std::string::npos) {
            return false;
        }
        const std::string key = value.substr(at, eq - at);
        const size_t close = value.find('"', eq + 2);
        if (close == std::string::npos) {
            return false;
        }
        const std::string text = value.substr(eq + 2, close - eq - 2);
        if (key == "name") {
            part.name = text;
            named = true;
        } else if (key == "filename") {
            part.filename = text;
        } else {
            return false;
        }
        at = close + 1;
    }
    // A disposition with no name parameter is refused, even when everything else in it reads well.
    return named;
}

}  // namespace

// An empty text gives no pairs. Otherwise every '&'-separated piece must hold '=': "a=1&&b=2"
// fails on its empty piece and "novalue" on the missing '=', while "e=" gives an empty value.
std::optional<Pairs> formPairs(const std::string& text, std::string* why) {
    Pairs pairs;
    if (text.empty()) {
        return pairs;
    }
    size_t start = 0;
    while (true) {
        // find gives npos for the last pair, and min turns that into the text's end, which is also
        // how the loop below knows to stop.
        const size_t end = std::min(text.find('&', start), text.size());
        const std::string part = text.substr(start, end - start);
        const size_t eq = part.find('=');
        if (part.empty() || eq == std::string::npos) {
            *why = "form pair without a value: '" + part + "'";
            return std::nullopt;
        }
        const auto name = decode(part.substr(0, eq));
        const auto value = decode(part.substr(eq + 1));
        if (!name || !value) {
            *why = "bad percent escape in '" + part + "'";
            return std::nullopt;
        }
        pairs.emplace_back(*name, *value);
        if (end == text.size()) {
            return pairs;
        }
        start = end + 1;
    }
}

// Everything after the exact prefix is taken as the boundary verbatim; any other content type
// gives an empty string, which multipart then refuses.
std::string boundaryOf(const std::string& contentType) {
    const std::string prefix = "multipart/form-data; boundary=";
    return contentType.rfind(prefix, 0) == 0 ? contentType.substr(prefix.size()) : std::string();
}

std::optional<std::vector<Part>> multipart(const std::string& body, const std::string& boundary,
                                           std::string* why) {
    if (boundary.empty()) {
        *why = "no boundary";
        return std::nullopt;
    }
    // Each later delimiter owns the CRLF before it, so a part's content ends where "\r\n--" plus
    // the boundary begins and keeps none of that line break.
    const std::string dash = "--" + boundary;
    const std::string delimiter = "\r\n" + dash;
    // The first delimiter opens the body, or follows an empty preamble's line break.
    size_t at;
    // With boundary "B", a body opening "--B\r\n" starts its first part at 5, and one opening
    // "\r\n--B\r\n" starts it at 7.
    if (body.rfind(dash + "\r\n", 0) == 0) {
        at = dash.size() + 2;
    } else if (body.rfind(delimiter + "\r\n", 0) == 0) {
        at = delimiter.size() + 2;
    } else {
        *why = "the body does not open with its boundary";
        return std::nullopt;
    }
    std::vector<Part> parts;
    while (true) {
        const size_t headersEnd = body.find("\r\n\r\n", at);
        if (headersEnd == std::string::npos) {
            *why = "a part without the end of its headers";
            return std::nullopt;
        }
        Part part;
        size_t line = at;
        while (line < headersEnd) {
            // The last header line's CRLF is the first half of the blank line, so lineEnd reaches
            // headersEnd and the loop stops there.
            const size_t lineEnd = std::min(body.find("\r\n", line), headersEnd);
            const std::string header = body.substr(line, lineEnd - line);
            const size_t colon = header.find(": ");
            // A line with no ": " or an empty header name is refused.
            if (colon == std::string::npos || colon == 0) {
                *why = "malformed header line '" + header + "'";
                return std::nullopt;
            }
            const std::string name = header.substr(0, colon);
            part.headerNames.push_back(name);
            // Lookups use lower-cased names, so "Content-disposition" and "Content-Disposition"
            // match alike, while headerNames keeps the written spelling and order for checks that
            // care.
            part.headers[lower(name)] = header.substr(colon + 2);
            line = lineEnd + 2;
        }
        const auto disposition = part.headers.find("content-disposition");
        if (disposition == part.headers.end() || !readDisposition(disposition->second, part)) {
            *why = "a part without a form-data disposition";
            return std::nullopt;
        }
        const size_t contentStart = headersEnd + 4;
        const size_t next = body.find(delimiter, contentStart);
        if (next == std::string::npos) {
            *why = "part '" + part.name + "' does not end with a boundary";
            return std::nullopt;
        }
        part.content = body.substr(contentStart, next - contentStart);
        parts.push_back(std::move(part));
        // After a delimiter, a CRLF opens another part; "--" plus CRLF ending exactly at the
        // body's end closes it, and anything else, text after the close included, is refused.
        at = next + delimiter.size();
        if (body.compare(at, 2, "\r\n") == 0) {
            at += 2;
            continue;
        }
        if (body.compare(at, 4, "--\r\n") == 0 && at + 4 == body.size()) {
            return parts;
        }
        *why = "the body does not close with its boundary";
        return std::nullopt;
    }
}

}  // namespace fakebodies

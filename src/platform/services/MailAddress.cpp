/*
 * Checks that a piece of text is one mail address, in plain form or as "Name <address>". parse()
 * trims the text, locates the angle brackets, and hands the name and address to pure helper
 * checks: the address is split at its single '@' into a dot-atom local part and a domain of
 * labels. Apart from trimming, the text is kept exactly as typed.
 */
#include "platform/services/MailAddress.h"

#include <QList>

#include <algorithm>

namespace platform {
namespace {

constexpr qsizetype kMaxLocalPart = 64;
// This is the limit on the whole domain; each label also has its own limit.
constexpr qsizetype kMaxDomain = 253;
constexpr qsizetype kMaxLabel = 63;
constexpr qsizetype kMaxDisplayName = 256;

bool isAsciiLetterOrDigit(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Dots may only separate atext runs: ".a", "a." and "a..b" are all refused.
bool isLocalPart(QStringView local) {
    if (local.isEmpty() || local.size() > kMaxLocalPart || local.startsWith(u'.') ||
        local.endsWith(u'.') || local.contains(u"..")) {
        return false;
    }
    return std::all_of(local.begin(), local.end(),
                       [](QChar c) { return c == QLatin1Char('.') || MailAddress::isAtext(c); });
}

bool isDomain(QStringView domain) {
    if (domain.isEmpty() || domain.size() > kMaxDomain) {
        return false;
    }
    // An empty label fails, so "example.com." and "a..com" are refused. A domain with no dot, such
    // as "localhost", is one label and passes.
    for (const QStringView label : domain.split(u'.')) {
        if (label.isEmpty() || label.size() > kMaxLabel || label.startsWith(u'-') ||
            label.endsWith(u'-') || !std::all_of(label.begin(), label.end(), [](QChar c) {
                return c == QLatin1Char('-') || isAsciiLetterOrDigit(c);
            })) {
            return false;
        }
    }
    return true;
}

// The text needs exactly one '@', not at the start: "a@b@c" and "@b.c" fail, and "a@" fails on the
// empty domain.
bool isAddress(QStringView text) {
    const qsizetype at = text.indexOf(u'@');
    return at > 0 && text.indexOf(u'@', at + 1) < 0 && isLocalPart(text.first(at)) &&
           isDomain(text.sliced(at + 1));
}

// Printable text without the characters that separate, quote or enclose addresses. Format
// characters (direction marks among them) are refused: they could make the shown name lie.
bool isDisplayName(QStringView name) {
    if (name.size() > kMaxDisplayName) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Other_Format ||
               category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
               QStringView(u"<>,;:@\"\\()[]").contains(c);
    });
}

}  // namespace

bool MailAddress::isAtext(QChar c) {
    return isAsciiLetterOrDigit(c) || QStringView(u"!#$%&'*+-/=?^_`{|}~").contains(c);
}

std::optional<MailAddress> MailAddress::parse(const QString& text) {
    const QStringView entry = QStringView(text).trimmed();
    const qsizetype open = entry.indexOf(u'<');
    if (open < 0) {
        if (!isAddress(entry)) {
            return std::nullopt;
        }
        return MailAddress{QString(), entry.toString()};
    }
    // "Name <address>": one pair of angle brackets, closing the entry.
    if (!entry.endsWith(u'>') || entry.indexOf(u'<', open + 1) >= 0 ||
        entry.indexOf(u'>') != entry.size() - 1) {
        return std::nullopt;
    }
    const QStringView name = entry.first(open).trimmed();
    const QStringView address = entry.sliced(open + 1, entry.size() - open - 2);
    if (!isDisplayName(name) || !isAddress(address)) {
        return std::nullopt;
    }
    return MailAddress{name.toString(), address.toString()};
}

}  // namespace platform

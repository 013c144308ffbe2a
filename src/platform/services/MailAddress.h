// One mail address as a user types it or a screen gives it: "local@domain" or
// "Display Name <local@domain>". parse() takes exactly one address and refuses anything else (a
// list, stray angle brackets, quotes, line breaks, control and direction characters), so one
// entry can never reach a message as two recipients.
//
// The address itself is ASCII: a dot-atom local part of at most 64 characters and a domain of
// letter, digit and hyphen labels. The display name may be any printable text without the
// characters that delimit addresses. Pure functions, any thread.
#pragma once

#include <QString>

#include <optional>

namespace platform {

struct MailAddress {
    QString displayName;  // empty when none was given
    QString address;      // local@domain

    [[nodiscard]] static std::optional<MailAddress> parse(const QString& text);
    // A character that may stand unquoted in an address or a name (RFC 5322 atext).
    [[nodiscard]] static bool isAtext(QChar c);
};

}  // namespace platform

// What MailUIUtil tells the screen that mails: present the composer, then report the result
// (a localised text) and dismiss the composer.
#pragma once

#include <QString>

namespace platform {
class MailComposeViewController;
}  // namespace platform

class MailDelegate {
public:
    virtual ~MailDelegate() = default;
    // The delegate presents the composer modally; the presentation holds it from then on.
    virtual void showMailUI(platform::MailComposeViewController* composer) = 0;
    virtual void showResultandDoEnd(const QString& result,
                                    platform::MailComposeViewController* picker) = 0;
};

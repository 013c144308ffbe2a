/*
 * Sends the current picture as a JPEG attachment in the platform's mail composer, presented over
 * the root screen. It then turns the composer's result into an activity message and a delegate
 * report. beginWithView creates and presents the composer, and the composer's finish callback
 * clears m_composer and dismisses it, so a set m_composer marks a mail in progress.
 */
#include "share/container/MailExporter.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "shell/image/ImageFiles.h"
#include "shell/widgets/PstActivityIndicator.h"

using platform::localizedString;
using platform::MailComposeResult;

QImage MailExporter::icon() {
    return iconNamed(QStringLiteral("icon_mail"));
}

QString MailExporter::description() {
    return localizedString(QStringLiteral("Mail"));
}

void MailExporter::beginWithView(platform::View* view) {
    Q_UNUSED(view);
    // A second start while a composer is shown is ignored. Without a root screen,
    // checkRootViewController has already reported the failure.
    if (m_composer || !checkRootViewController()) {
        return;
    }
    // Quality 90 / 100.0 = 0.9. An empty encoding is shown and reported as a failure, and no
    // composer is made.
    const QByteArray jpeg = encodeJpeg(image(), kJpegQuality / 100.0F);
    if (jpeg.isEmpty()) {
        platform::log(QStringLiteral("Error: the picture could not be encoded for mail"));
        PstActivityIndicator::currentIndicator()->displayCompleted(
            localizedString(QStringLiteral("mail failed")));
        tellFailed(localizedString(QStringLiteral("mail failed")));
        return;
    }
    m_composer = new platform::MailComposeViewController;
    m_composer->setMailComposeDelegate(this);
    m_composer->setSubject(localizedString(QStringLiteral("share image")));
    // The body is empty plain text.
    m_composer->setMessageBodyIsHTML(QString(), false);
    m_composer->addAttachmentDataMimeTypeFileName(jpeg, QStringLiteral("image/jpeg"),
                                                  QString::fromLatin1(kAttachmentName));
    rootViewController()->presentModalViewControllerAnimated(m_composer, true);
}

void MailExporter::mailComposeControllerDidFinishWithResultError(
    platform::MailComposeViewController* controller, MailComposeResult result,
    const QString& error) {
    m_composer = nullptr;  // a new mail may begin before this one's composer is deleted
    // The composer is dismissed only when the callback names it.
    if (controller) {
        controller->dismissModalViewControllerAnimated(true);
    }
    // Only Sent calls tellFinished and only Failed calls tellFailed. Saved shows a message but
    // reports nothing, and Cancelled does neither. A failure passes on the composer's error text
    // when there is one, else the localised "mail failed".
    switch (result) {
        case MailComposeResult::Sent:
            PstActivityIndicator::currentIndicator()->displayCompleted(
                localizedString(QStringLiteral("mail sended")));
            tellFinished();
            break;
        case MailComposeResult::Saved:
            PstActivityIndicator::currentIndicator()->displayCompleted(
                localizedString(QStringLiteral("mail saved")));
            break;
        case MailComposeResult::Failed:
            PstActivityIndicator::currentIndicator()->displayCompleted(
                localizedString(QStringLiteral("mail failed")));
            tellFailed(error.isEmpty() ? localizedString(QStringLiteral("mail failed")) : error);
            break;
        case MailComposeResult::Cancelled:
            break;
    }
}

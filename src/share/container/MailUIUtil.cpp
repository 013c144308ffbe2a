/*
 * Drives one mail send for a screen. showSendMailUI first copies the source's answers into
 * members. It then either builds the composer and hands it to the mail delegate, or, when the
 * platform cannot send mail, opens a mailto link built from the subject and content only. The
 * composer reports back through mailComposeControllerDidFinishWithResultError, which records the
 * result and passes a localised text and the composer to the delegate. The copied members stay
 * after the send as the answers of the last send.
 */
#include "share/container/MailUIUtil.h"

#include <QFile>
#include <QFileInfo>

#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/services/BuildSetting.h"

using platform::MailComposeResult;
using platform::MailComposeViewController;

namespace {

// The mail link's recipient and copy recipient: build settings.
constexpr char kLinkToDefault[] = "feedback@pelmora.example";
constexpr char kLinkCcDefault[] = "support@pelmora.example";

// Percent-encodes every character except the unreserved ones and those in keep; keeping "@" leaves
// addresses readable.
QByteArray encoded(const QString& value, const QByteArray& keep = {}) {
    return QUrl::toPercentEncoding(value, keep);
}

// Reads an attachment whole; empty (logged) when it cannot be read or is too large.
std::optional<QByteArray> readAttachment(const QString& path) {
    // The size is checked before reading, and the read stops one byte past the limit. A file that
    // grew after the check then fails the second size test instead of being read whole. The limit
    // is 25 * 1024 * 1024 = 26214400 bytes; 26214401 is rejected.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::log(QStringLiteral("Error: %1").arg(file.errorString()));
        return std::nullopt;
    }
    if (file.size() > MailUIUtil::kMaxAttachmentBytes) {
        platform::log(QStringLiteral("Error: %1 is too large to mail").arg(path));
        return std::nullopt;
    }
    QByteArray data = file.read(MailUIUtil::kMaxAttachmentBytes + 1);
    if (file.error() != QFileDevice::NoError || data.size() > MailUIUtil::kMaxAttachmentBytes) {
        platform::log(QStringLiteral("Error: %1").arg(file.errorString()));
        return std::nullopt;
    }
    return data;
}

}  // namespace

MailUIUtil::MailUIUtil(QObject* parent) : QObject(parent) {}

void MailUIUtil::showSendMailUI() {
    // The answers are copied first so that both the composer and the mail link use this send's
    // values.
    setTheSendInfo();
    if (MailComposeViewController::canSendMail()) {
        displayComposerSheet();
    } else {
        launchMailAppOnDevice();
    }
}

void MailUIUtil::setTheSendInfo() {
    MailSource* source = m_mailSource.get();
    // Without a source, the previous send's answers stay and are used again.
    if (!source) {
        return;
    }
    m_subject = source->getSubject();
    m_content = source->getContent();
    m_attachList = source->getAttachInfos();
    m_toRecipients = source->getTOMailAddress();
    m_isHtml = source->isContentHtml();
}

void MailUIUtil::displayComposerSheet() {
    auto* composer = new MailComposeViewController;
    composer->setMailComposeDelegate(this);
    composer->setSubject(m_subject);
    composer->setMessageBodyIsHTML(m_content, m_isHtml);
    for (const MailAttachInfo& attachment : m_attachList) {
        // An attachment with an empty path is skipped, and an unreadable one is dropped; the mail
        // still goes with the rest. Only the base name is attached: "/tmp/a/pic.jpg" becomes
        // "pic.jpg".
        if (attachment.attachFileName().isEmpty()) {
            continue;
        }
        const std::optional<QByteArray> data = readAttachment(attachment.attachFileName());
        if (data) {
            composer->addAttachmentDataMimeTypeFileName(
                *data, attachment.attachFileType(),
                QFileInfo(attachment.attachFileName()).fileName());
        }
    }
    composer->setToRecipients(m_toRecipients);
    // The composer is recorded and the last result cleared before the delegate presents it, so
    // lastResult stays unset until this composer finishes.
    m_picker = composer;
    m_lastResult.reset();
    if (MailDelegate* delegate = m_mailDelegate.get()) {
        delegate->showMailUI(composer);
    } else {
        delete composer;  // nobody would ever show or close it
    }
}

QUrl MailUIUtil::mailLink(const QString& subject, const QString& content) {
    // A build setting, when present, replaces each default.
    const QString to = platform::BuildSetting::value("PELMORA_MAIL_LINK_TO", kLinkToDefault);
    const QString cc = platform::BuildSetting::value("PELMORA_MAIL_LINK_CC", kLinkCcDefault);
    // Each value on its own, so an "&" or "#" in a text stays inside its value.
    const QByteArray link = "mailto:" + encoded(to, "@") + "?cc=" + encoded(cc, "@") +
                            "&subject=" + encoded(subject) + "&body=" + encoded(content);
    // For example, the subject "A&B" becomes "subject=A%26B". With StrictMode, a link that does
    // not parse gives an invalid QUrl.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

void MailUIUtil::launchMailAppOnDevice() {
    // This road reports no result, and lastResult keeps whatever it held.
    platform::Application::sharedApplication().openURL(mailLink(m_subject, m_content));
}

// Takes an int so that any value outside the four known results maps to "MAIL_RESULT_not_sent".
QString MailUIUtil::resultKey(int result) {
    switch (result) {
        case static_cast<int>(MailComposeResult::Cancelled):
            return QStringLiteral("MAIL_RESULT_canceled");
        case static_cast<int>(MailComposeResult::Saved):
            return QStringLiteral("MAIL_RESULT_saved");
        case static_cast<int>(MailComposeResult::Sent):
            return QStringLiteral("MAIL_RESULT_sent");
        case static_cast<int>(MailComposeResult::Failed):
            return QStringLiteral("MAIL_RESULT_failed");
        default:
            return QStringLiteral("MAIL_RESULT_not_sent");
    }
}

void MailUIUtil::mailComposeControllerDidFinishWithResultError(
    MailComposeViewController* controller, MailComposeResult result, const QString& error) {
    // The error text is ignored; the delegate gets only the localised result text.
    Q_UNUSED(error);
    m_lastResult = result;
    if (MailDelegate* delegate = m_mailDelegate.get()) {
        // Passes m_picker while it is still alive, else the controller named by the callback.
        // Without a delegate, the composer is dismissed here.
        delegate->showResultandDoEnd(platform::localizedString(resultKey(static_cast<int>(result))),
                                     m_picker ? m_picker.data() : controller);
    } else if (controller) {
        controller->dismissModalViewControllerAnimated(true);
    }
}

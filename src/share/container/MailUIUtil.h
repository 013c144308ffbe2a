// MailUIUtil: composes and sends one mail for a screen. It asks its mail source for subject,
// text, recipients and attachments, has its mail delegate present the platform's mail composer,
// and reports the outcome to the delegate as a localised text. Where mail cannot be written from
// inside the application, it opens a mail link instead (subject and text only, each value
// percent-encoded on its own) and reports nothing.
//
// Attachments are read whole when the composer is made; one that cannot be read, or is larger
// than kMaxAttachmentBytes, is left out (logged). The mail names each by its base name only.
// The owning screen makes one, sets itself as source and delegate (neither is owned) and keeps
// it for its own lifetime. Main thread only; callers queue showSendMailUI on the main thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

#include "platform/core/DelegatePointer.h"
#include "platform/services/MailComposeViewController.h"
#include "share/container/MailAttachInfo.h"
#include "share/container/MailDelegate.h"
#include "share/container/MailSource.h"

class MailUIUtil : public QObject, public platform::MailComposeViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr qint64 kMaxAttachmentBytes = 25 * 1024 * 1024;

    explicit MailUIUtil(QObject* parent = nullptr);

    MailSource* mailSource() const { return m_mailSource.get(); }
    void setMailSource(MailSource* source) { m_mailSource.reset(source); }
    MailDelegate* mailDelegate() const { return m_mailDelegate.get(); }
    void setMailDelegate(MailDelegate* delegate) { m_mailDelegate.reset(delegate); }

    // Starts one send.
    void showSendMailUI();
    void setTheSendInfo();
    void displayComposerSheet();
    void launchMailAppOnDevice();

    void mailComposeControllerDidFinishWithResultError(
        platform::MailComposeViewController* controller, platform::MailComposeResult result,
        const QString& error) override;

    // The localisation key of a composer result ("MAIL_RESULT_not_sent" for an unknown value).
    [[nodiscard]] static QString resultKey(int result);
    // The mail link of the road without a composer.
    [[nodiscard]] static QUrl mailLink(const QString& subject, const QString& content);

    // The answers of the last send.
    platform::MailComposeViewController* picker() const { return m_picker; }
    QString subject() const { return m_subject; }
    QString content() const { return m_content; }
    QList<MailAttachInfo> attachList() const { return m_attachList; }
    QStringList toRecipients() const { return m_toRecipients; }
    bool isHtml() const { return m_isHtml; }
    // The composer's result of the last send, when it finished.
    std::optional<platform::MailComposeResult> lastResult() const { return m_lastResult; }

private:
    platform::DelegatePointer<MailSource> m_mailSource;
    platform::DelegatePointer<MailDelegate> m_mailDelegate;
    QPointer<platform::MailComposeViewController> m_picker;
    QString m_subject;
    QString m_content;
    QList<MailAttachInfo> m_attachList;
    QStringList m_toRecipients;
    bool m_isHtml = false;
    std::optional<platform::MailComposeResult> m_lastResult;
};

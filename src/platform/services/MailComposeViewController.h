// The mail composer on a desktop: a compose screen in the phone window with To, Subject, the
// body and the attachments listed. Send writes the mail as an Internet message into the
// sandbox's Outbox (MailOutbox) and reports it sent, or failed with the reason; Cancel reports
// it cancelled. The screen's opener presents it and dismisses it when told of the result; a
// composer without a delegate dismisses itself.
//
// What the user typed into To and Subject and the body is what is sent; the opener's
// recipients and texts only fill the fields. An HTML body is shown formatted and, unchanged, sent
// as given. Attachments are held in memory as given.
// Not reproduced: drafts (nothing reports "saved" here), Cc and Bcc fields, address books.
// Main thread only.
#pragma once

#include <QPointer>

#include "platform/core/DelegatePointer.h"
#include "platform/services/MailMessage.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace platform {

class MailComposeViewController;

// In the phone's order.
enum class MailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    // `error` says why a mail failed; empty otherwise.
    virtual void mailComposeControllerDidFinishWithResultError(
        MailComposeViewController* controller, MailComposeResult result, const QString& error) = 0;
};

class MailComposeViewController : public ViewController {
    Q_OBJECT
public:
    explicit MailComposeViewController(QObject* parent = nullptr);

    // Mail can be written: the Outbox folder exists or can be made, and takes files.
    [[nodiscard]] static bool canSendMail();

    MailComposeViewControllerDelegate* mailComposeDelegate() const { return m_delegate.get(); }
    void setMailComposeDelegate(MailComposeViewControllerDelegate* delegate) {
        m_delegate.reset(delegate);
    }

    void setToRecipients(const QStringList& recipients);
    void setCcRecipients(const QStringList& recipients);
    void setSubject(const QString& subject);
    void setMessageBodyIsHTML(const QString& body, bool isHtml);
    void addAttachmentDataMimeTypeFileName(const QByteArray& data, const QString& mimeType,
                                           const QString& fileName);

    // The mail as it would be sent now (the fields' texts once the view is loaded).
    [[nodiscard]] MailMessage message();
    // The file the last Send wrote; empty before.
    QString writtenPath() const { return m_writtenPath; }

    // The bar buttons' actions.
    void send();
    void cancel();

    // The screen's parts (made when the view loads).
    NavigationBar* navigationBar() const { return m_bar; }
    BarButtonItem* sendItem() const { return m_sendItem; }
    BarButtonItem* cancelItem() const { return m_cancelItem; }
    TextField* toField() const { return m_toField; }
    TextField* subjectField() const { return m_subjectField; }
    TextView* bodyView() const { return m_bodyView; }
    // One label a line: each attachment's name and size.
    QList<Label*> attachmentLabels() const;

protected:
    void loadView() override;

private:
    void finish(MailComposeResult result, const QString& error);
    void refreshAttachmentList();
    // The body in its view: an HTML one formatted.
    void showBody();

    DelegatePointer<MailComposeViewControllerDelegate> m_delegate;
    MailMessage m_message;
    QString m_writtenPath;
    // The body's text as shown, to tell whether the user changed it.
    QString m_shownBody;
    bool m_finished = false;

    QPointer<NavigationBar> m_bar;
    QPointer<BarButtonItem> m_sendItem;
    QPointer<BarButtonItem> m_cancelItem;
    QPointer<TextField> m_toField;
    QPointer<TextField> m_subjectField;
    QPointer<TextView> m_bodyView;
    QPointer<View> m_attachmentsView;
};

}  // namespace platform

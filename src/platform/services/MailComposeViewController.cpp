/*
 * Composes one mail on a screen built in loadView: a bar with Cancel and Send, the To and Subject
 * rows, one line per attachment, and the body. The setters write into m_message and, once the view
 * exists, into the fields too. message() reads the fields back over m_message. Send checks every
 * recipient, writes the mail to the outbox, and then finish() reports the result once, either to
 * the delegate or by dismissing the screen. m_finished ignores any later send or cancel.
 */
#include "platform/services/MailComposeViewController.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BaselineLayout.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace platform {
namespace {

// The screen fills the application frame: the bar, the To and Subject rows, the attachment list
// and the body below.
constexpr QRectF kViewFrame(0, 0, 320, 460);
constexpr qreal kRowHeight = 36;
constexpr qreal kFieldHeight = 24;
constexpr qreal kCaptionWidth = 64;
constexpr qreal kMargin = 8;
constexpr qreal kAttachmentLineHeight = 22;
constexpr qreal kFontSize = 15;
const QColor kCaptionColor(0x80, 0x80, 0x80);
const QColor kRuleColor(0xd0, 0xd0, 0xd0);

// Each row has a caption at the left and a one-pixel rule on its last line. The rule lies inside
// the row, so the next row, 36 points lower, starts just below it.
Label* makeCaption(View* parent, qreal y, const QString& key) {
    auto* caption = new Label(QRectF(kMargin, y, kCaptionWidth, kRowHeight));
    caption->setText(localizedString(key));
    caption->setFont(Font::systemFontOfSize(kFontSize));
    caption->setTextColor(kCaptionColor);
    caption->setBackgroundColor(Qt::transparent);
    parent->addSubview(caption);
    auto* rule = new View(QRectF(0, y + kRowHeight - 1, kViewFrame.width(), 1));
    rule->setBackgroundColor(kRuleColor);
    rule->setAutoresizingMask(View::FlexibleWidth);
    parent->addSubview(rule);
    return caption;
}

// Example: the field starts at x = 8 + 64 = 72 and is 320 - 72 - 8 = 240 wide.
TextField* makeField(View* parent, const Label* caption) {
    const qreal x = kMargin + kCaptionWidth;
    // One line high, so that on the caption's baseline it stays inside its row.
    auto* field = new TextField(
        QRectF(x, caption->frame().top(), kViewFrame.width() - x - kMargin, kFieldHeight));
    field->setFont(Font::systemFontOfSize(kFontSize));
    field->setAutoresizingMask(View::FlexibleWidth);
    parent->addSubview(field);
    BaselineLayout::placeOnLabelBaseline(field, caption);
    return field;
}

// Gives the same text in every locale, in 1024-based units with no decimals.
QString sizeText(qint64 bytes) {
    return QLocale::c().formattedDataSize(bytes, 0, QLocale::DataSizeTraditionalFormat);
}

QStringList splitAddresses(const QString& text) {
    QStringList addresses;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString address = part.trimmed();
        if (!address.isEmpty()) {
            addresses.append(address);
        }
    }
    return addresses;
}

}  // namespace

MailComposeViewController::MailComposeViewController(QObject* parent) : ViewController(parent) {
    m_message.from = MailOutbox::senderAddress();
}

// Creates the folder if it is missing and restricts it to the owner. It then proves the folder is
// writable by creating a temporary file, which QTemporaryFile removes again when probe goes out of
// scope.
bool MailComposeViewController::canSendMail() {
    const QString folder = MailOutbox::folderPath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        return false;
    }
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Asked of the folder itself rather than its mode bits, which say nothing for the superuser.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".probe-XXXXXX")));
    return probe.open();
}

// Before the view loads, only the stored list changes; loadView copies it into the field.
void MailComposeViewController::setToRecipients(const QStringList& recipients) {
    m_message.toRecipients = recipients;
    if (m_toField) {
        m_toField->setText(recipients.join(QStringLiteral(", ")));
    }
}

// CC has no field on the screen, so it is only stored.
void MailComposeViewController::setCcRecipients(const QStringList& recipients) {
    m_message.ccRecipients = recipients;
}

void MailComposeViewController::setSubject(const QString& subject) {
    m_message.subject = subject;
    if (m_subjectField) {
        m_subjectField->setText(subject);
    }
}

void MailComposeViewController::setMessageBodyIsHTML(const QString& body, bool isHtml) {
    m_message.body = body;
    m_message.isHtml = isHtml;
    showBody();
}

// m_shownBody records the plain text as shown, so that message() can tell whether the user edited
// the body.
void MailComposeViewController::showBody() {
    if (!m_bodyView) {
        return;
    }
    // An HTML body is read as formatted text, not as its markup.
    if (m_message.isHtml) {
        m_bodyView->setHtml(m_message.body);
    } else {
        m_bodyView->setText(m_message.body);
    }
    m_shownBody = m_bodyView->text();
}

void MailComposeViewController::addAttachmentDataMimeTypeFileName(const QByteArray& data,
                                                                  const QString& mimeType,
                                                                  const QString& fileName) {
    m_message.attachments.append({data, mimeType, fileName});
    refreshAttachmentList();
}

// Before the view loads, the values are returned exactly as set. Afterwards the To and Subject
// fields take precedence: the To text is split again at commas, so a list set by setToRecipients
// comes back after a join and a split. An unedited HTML body keeps its original markup rather than
// toHtml()'s rewrite of it.
MailMessage MailComposeViewController::message() {
    MailMessage mail = m_message;
    if (isViewLoaded()) {
        mail.toRecipients = splitAddresses(m_toField->text());
        mail.subject = m_subjectField->text();
        // Unchanged, the body is sent as given; an edited HTML body is sent as the HTML of what
        // the user sees.
        if (m_bodyView->text() != m_shownBody) {
            mail.body = m_message.isHtml ? m_bodyView->toHtml() : m_bodyView->text();
        }
    }
    return mail;
}

QList<Label*> MailComposeViewController::attachmentLabels() const {
    QList<Label*> labels;
    if (m_attachmentsView) {
        for (View* line : m_attachmentsView->subviews()) {
            if (auto* label = qobject_cast<Label*>(line)) {
                labels.append(label);
            }
        }
    }
    return labels;
}

void MailComposeViewController::loadView() {
    auto* root = new View(kViewFrame);
    root->setBackgroundColor(Qt::white);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);

    m_bar = new NavigationBar(QRectF(0, 0, kViewFrame.width(), NavigationBar::kHeight));
    m_bar->setAutoresizingMask(View::FlexibleWidth);
    auto* item = new NavigationItem(localizedString(QStringLiteral("MailCompose_Title")), m_bar);
    m_cancelItem = new BarButtonItem(localizedString(QStringLiteral("MailCompose_Cancel")),
                                     BarButtonItem::Style::Bordered, item);
    m_cancelItem->setTargetAction(this, [this] { cancel(); });
    m_sendItem = new BarButtonItem(localizedString(QStringLiteral("MailCompose_Send")),
                                   BarButtonItem::Style::Done, item);
    m_sendItem->setTargetAction(this, [this] { send(); });
    item->setLeftBarButtonItem(m_cancelItem);
    item->setRightBarButtonItem(m_sendItem);
    m_bar->setItems({item});
    root->addSubview(m_bar);

    // Rows stack below the bar: To starts at the bar's height, Subject 36 below it, and the
    // attachment list and body 72 below it.
    qreal y = NavigationBar::kHeight;
    m_toField = makeField(root, makeCaption(root, y, QStringLiteral("MailCompose_To")));
    m_toField->setText(m_message.toRecipients.join(QStringLiteral(", ")));
    y += kRowHeight;
    m_subjectField = makeField(root, makeCaption(root, y, QStringLiteral("MailCompose_Subject")));
    m_subjectField->setText(m_message.subject);
    y += kRowHeight;

    // The list has zero height until refreshAttachmentList gives it one line per attachment.
    m_attachmentsView = new View(QRectF(0, y, kViewFrame.width(), 0));
    m_attachmentsView->setAutoresizingMask(View::FlexibleWidth);
    root->addSubview(m_attachmentsView);
    m_bodyView = new TextView(
        QRectF(kMargin, y, kViewFrame.width() - 2 * kMargin, kViewFrame.height() - y - kMargin));
    m_bodyView->setFont(Font::systemFontOfSize(kFontSize));
    m_bodyView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    showBody();
    root->addSubview(m_bodyView);
    setView(root);
    // This comes after setView because it needs both the list and the body. Calls made before
    // loadView return early, so attachments added earlier appear here.
    refreshAttachmentList();
}

// Rebuilds every attachment line from m_message, each 22 high. It then sets the list's height to
// their total and moves the body's top to the list's bottom, keeping the body's bottom edge in
// place. Example: two attachments make the list 44 high, and the body's top moves from the list's
// top down by 44.
void MailComposeViewController::refreshAttachmentList() {
    if (!m_attachmentsView || !m_bodyView) {
        return;
    }
    // Iterates over a copy because removeFromSuperview changes subviews() during the loop.
    for (View* line : QList<View*>(m_attachmentsView->subviews())) {
        line->removeFromSuperview();
        line->deleteLater();
    }
    qreal y = 0;
    for (const MailAttachment& attachment : m_message.attachments) {
        auto* label = new Label(QRectF(
            kMargin, y, m_attachmentsView->bounds().width() - 2 * kMargin, kAttachmentLineHeight));
        label->setText(QStringLiteral("%1 (%2)").arg(attachment.sentFileName(),
                                                     sizeText(attachment.data.size())));
        label->setFont(Font::systemFontOfSize(13));
        label->setTextColor(kCaptionColor);
        label->setBackgroundColor(Qt::transparent);
        m_attachmentsView->addSubview(label);
        y += kAttachmentLineHeight;
    }
    QRectF list = m_attachmentsView->frame();
    list.setHeight(y);
    m_attachmentsView->setFrame(list);
    QRectF body = m_bodyView->frame();
    body.setTop(list.bottom());
    m_bodyView->setFrame(body);
}

void MailComposeViewController::send() {
    if (m_finished) {
        return;
    }
    const MailMessage mail = message();
    // A mistyped recipient is the user's to mend: the screen stays and says which entry.
    if (const std::optional<QString> entry = mail.invalidRecipient()) {
        auto* alert =
            new AlertView(localizedString(QStringLiteral("MailCompose_InvalidAddressTitle")),
                          localizedString(QStringLiteral("MailCompose_InvalidAddress")).arg(*entry),
                          nullptr, localizedString(QStringLiteral("MODAL_ALERT_OK_BTN")), {});
        alert->show();
        return;
    }
    // Only a mail whose recipients all parsed reaches the outbox. A write failure ends the screen
    // as Failed, with the outbox's error text passed on.
    const MailOutbox::WriteResult result = MailOutbox::writeToOutbox(mail);
    if (!result.written) {
        log(QStringLiteral("Error: %1").arg(result.error));
        finish(MailComposeResult::Failed, result.error);
        return;
    }
    // The written path is kept so it can be read after the screen has finished.
    m_writtenPath = result.path;
    finish(MailComposeResult::Sent, QString());
}

void MailComposeViewController::cancel() {
    if (!m_finished) {
        finish(MailComposeResult::Cancelled, QString());
    }
}

// m_finished is set before the callback, so a send or cancel from inside it is ignored. Without a
// delegate the controller dismisses itself; with one, dismissing is left to the delegate.
void MailComposeViewController::finish(MailComposeResult result, const QString& error) {
    m_finished = true;
    if (MailComposeViewControllerDelegate* delegate = m_delegate.get()) {
        delegate->mailComposeControllerDidFinishWithResultError(this, result, error);
    } else {
        dismissModalViewControllerAnimated(true);
    }
}

}  // namespace platform

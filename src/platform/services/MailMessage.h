// One outgoing mail as the mail composer stand-in writes it: recipients, subject, a plain or
// HTML body and attachments held in memory.
//
// toRfc5322 renders it as an Internet message (RFC 5322 headers, MIME multipart/mixed, UTF-8
// body and base64 attachments, CRLF line ends). Texts from outside never shape the message:
// line breaks in header values are turned into spaces, non-ASCII header texts and file names are
// encoded (RFC 2047, RFC 2231), and an attachment's file name is reduced to its base name.
//
// writeToOutbox stores the message as a new ".eml" file, owner-only, in the sandbox's Outbox
// folder (made owner-only when missing). Any thread.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

struct MailAttachment {
    QByteArray data;
    QString mimeType;  // "image/jpg"; an empty or malformed type is sent as octets
    QString fileName;  // a path is reduced to its base name
};

struct MailMessage {
    QString from;
    QStringList toRecipients;
    QStringList ccRecipients;
    QString subject;
    QString body;
    bool isHtml = false;
    QList<MailAttachment> attachments;

    // The whole message; `date` and `messageId` are given so the text can be reproduced.
    [[nodiscard]] QByteArray toRfc5322(const QDateTime& date, const QString& messageId) const;
};

class MailOutbox {
public:
    MailOutbox() = delete;

    static constexpr char kFolderName[] = "Outbox";
    // The sender when the build sets none (setting PELMORA_MAIL_FROM).
    static constexpr char kDefaultFrom[] = "Pelmora <pelmora@localhost>";

    struct WriteResult {
        bool written = false;
        QString path;   // the new file, when written
        QString error;  // why not, when not written
    };

    // <sandbox>/Outbox (it may not exist yet).
    [[nodiscard]] static QString folderPath();
    // The sender of outgoing mail: the build setting, else kDefaultFrom.
    [[nodiscard]] static QString senderAddress();
    // Writes the message, stamped now with a new message id, as a new file of the Outbox.
    [[nodiscard]] static WriteResult writeToOutbox(const MailMessage& message);
};

}  // namespace platform

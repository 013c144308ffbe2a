// One outgoing mail as the mail composer stand-in writes it: recipients, subject, a plain or
// HTML body and attachments held in memory.
//
// toRfc5322 renders it as an Internet message (RFC 5322 headers, MIME multipart/mixed, UTF-8
// body and base64 attachments, CRLF line ends). Texts from outside never shape the message:
// every recipient entry must be one address (MailAddress) and any other is left out, line breaks
// in header values are turned into spaces, non-ASCII header texts and file names are encoded
// (RFC 2047, RFC 2231), and an attachment's file name is reduced to its base name without
// direction controls.
//
// writeToOutbox refuses a message with a recipient entry that is not one address, and stores any
// other as a new ".eml" file, owner-only, in the sandbox's Outbox folder (made owner-only when
// missing). Any thread.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

struct MailAttachment {
    QByteArray data;
    QString mimeType;  // "image/jpg"; an empty or malformed type is sent as octets
    QString fileName;  // a path is reduced to its base name

    // The name the mail gives the file: the base name, one line, without the characters that
    // quote parameters or turn text around (U+202A-U+202E, U+2066-U+2069, U+200E, U+200F,
    // U+061C), so "photo<U+202E>gpj.exe" cannot pass itself off as a picture.
    [[nodiscard]] QString sentFileName() const;
};

struct MailMessage {
    QString from;
    QStringList toRecipients;
    QStringList ccRecipients;
    QString subject;
    QString body;
    bool isHtml = false;
    QList<MailAttachment> attachments;

    // The first To or Cc entry that is not one mail address, if any.
    [[nodiscard]] std::optional<QString> invalidRecipient() const;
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

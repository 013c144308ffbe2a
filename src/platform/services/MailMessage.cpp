#include "platform/services/MailMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>

#include "platform/core/Sandbox.h"
#include "platform/services/BuildSetting.h"
#include "platform/services/MailAddress.h"

namespace platform {
namespace {

const QByteArray kCrlf("\r\n");
// Base64 lines of 76 characters (RFC 2045).
constexpr int kBase64LineLength = 76;
// UTF-8 bytes per encoded word, so that a header line with one word stays within 78 characters.
constexpr int kEncodedWordBytes = 39;
// A plain header text longer than this is encoded as well, so no line grows past the limit.
constexpr int kPlainHeaderLimit = 900;

// Header values are one line: a line break from outside would start a header of its own.
QString oneLine(const QString& text) {
    QString line = text;
    for (QChar& c : line) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t') ||
            c.category() == QChar::Other_Control) {
            c = QLatin1Char(' ');
        }
    }
    return line.trimmed();
}

bool isPlainAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            return false;
        }
    }
    return true;
}

// An unstructured header text: as it stands when it is short printable ASCII, else as UTF-8
// encoded words, one per folded line.
QByteArray headerText(const QString& text) {
    const QString line = oneLine(text);
    if (isPlainAscii(line) && line.size() <= kPlainHeaderLimit) {
        return line.toLatin1();
    }
    const QByteArray utf8 = line.toUtf8();
    QList<QByteArray> words;
    int start = 0;
    while (start < utf8.size()) {
        int end = std::min<int>(start + kEncodedWordBytes, utf8.size());
        // Never split a character: continuation bytes are 10xxxxxx.
        while (end < utf8.size() && end > start + 1 &&
               (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
            --end;
        }
        words.append("=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=");
        start = end;
    }
    return words.join(kCrlf + ' ');
}

// A display name as a header phrase: atoms as they stand, other ASCII quoted (the name holds no
// quote or backslash), anything else as encoded words.
QByteArray displayNamePhrase(const QString& name) {
    if (!isPlainAscii(name)) {
        return headerText(name);
    }
    const bool atoms = std::all_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char(' ') || MailAddress::isAtext(c);
    });
    return atoms ? name.toLatin1() : '"' + name.toLatin1() + '"';
}

// Entries that are not one address are left out: the writer refuses them before this is reached.
QByteArray addressList(const QStringList& entries) {
    QList<QByteArray> kept;
    for (const QString& entry : entries) {
        const std::optional<MailAddress> parsed = MailAddress::parse(entry);
        if (!parsed) {
            continue;
        }
        const QByteArray address = parsed->address.toLatin1();
        kept.append(parsed->displayName.isEmpty()
                        ? address
                        : displayNamePhrase(parsed->displayName) + " <" + address + '>');
    }
    return kept.join(", ");
}

// Characters that reorder how text is shown: embeddings, overrides, isolates and marks.
bool isDirectionControl(QChar c) {
    const char16_t code = c.unicode();
    return (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069) ||
           code == 0x200e || code == 0x200f || code == 0x061c;
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / kBase64LineLength * 2 + 2);
    for (int i = 0; i < encoded.size(); i += kBase64LineLength) {
        out.append(encoded.mid(i, kBase64LineLength));
        out.append(kCrlf);
    }
    return out;
}

QString mimeTypeOrOctets(const QString& type) {
    static const QRegularExpression valid(
        QStringLiteral("^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+$"));
    return valid.match(type).hasMatch() ? type.toLower()
                                        : QStringLiteral("application/octet-stream");
}

// The file-name parameters of Content-Type and Content-Disposition.
QByteArray nameParameter(const char* key, const QString& name) {
    if (isPlainAscii(name)) {
        return QByteArray(key) + "=\"" + name.toLatin1() + '"';
    }
    return QByteArray(key) + "*=UTF-8''" + name.toUtf8().toPercentEncoding();
}

}  // namespace

// The file's base name only: the sender's folders are nobody else's business.
QString MailAttachment::sentFileName() const {
    QString name = QFileInfo(oneLine(fileName)).fileName();
    name.removeIf(isDirectionControl);
    for (QChar& c : name) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char(';')) {
            c = QLatin1Char('_');
        }
    }
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("attachment") : name;
}

std::optional<QString> MailMessage::invalidRecipient() const {
    for (const QStringList* entries : {&toRecipients, &ccRecipients}) {
        for (const QString& entry : *entries) {
            if (!MailAddress::parse(entry)) {
                return entry;
            }
        }
    }
    return std::nullopt;
}

QByteArray MailMessage::toRfc5322(const QDateTime& date, const QString& messageId) const {
    const QByteArray boundary = "=_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    QByteArray out;
    const auto header = [&out](const char* name, const QByteArray& value) {
        out.append(name).append(": ").append(value).append(kCrlf);
    };
    // A sender that is not one address (a mistyped setting) falls back to the default.
    header("From",
           addressList(
               {MailAddress::parse(from) ? from : QString::fromLatin1(MailOutbox::kDefaultFrom)}));
    if (!toRecipients.isEmpty()) {
        header("To", addressList(toRecipients));
    }
    if (!ccRecipients.isEmpty()) {
        header("Cc", addressList(ccRecipients));
    }
    header("Subject", headerText(subject));
    header("Date", date.toString(Qt::RFC2822Date).toLatin1());
    header("Message-ID", '<' + oneLine(messageId).toLatin1() + '>');
    header("MIME-Version", "1.0");
    header("Content-Type", "multipart/mixed;" + kCrlf + " boundary=\"" + boundary + '"');
    out.append(kCrlf);
    out.append("This is a multi-part message in MIME format.").append(kCrlf);

    out.append("--" + boundary + kCrlf);
    header("Content-Type", isHtml ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8");
    header("Content-Transfer-Encoding", "base64");
    out.append(kCrlf);
    out.append(base64Lines(body.toUtf8()));

    for (const MailAttachment& attachment : attachments) {
        const QString name = attachment.sentFileName();
        out.append("--" + boundary + kCrlf);
        header("Content-Type", mimeTypeOrOctets(attachment.mimeType).toLatin1() + "; " +
                                   nameParameter("name", name));
        header("Content-Transfer-Encoding", "base64");
        header("Content-Disposition", "attachment; " + nameParameter("filename", name));
        out.append(kCrlf);
        out.append(base64Lines(attachment.data));
    }
    out.append("--" + boundary + "--" + kCrlf);
    return out;
}

QString MailOutbox::folderPath() {
    return QDir(Sandbox::root()).filePath(QString::fromLatin1(kFolderName));
}

QString MailOutbox::senderAddress() {
    return BuildSetting::value("PELMORA_MAIL_FROM", kDefaultFrom);
}

MailOutbox::WriteResult MailOutbox::writeToOutbox(const MailMessage& message) {
    WriteResult result;
    if (const std::optional<QString> entry = message.invalidRecipient()) {
        result.error = QStringLiteral("\"%1\" is not one mail address").arg(oneLine(*entry));
        return result;
    }
    const QString folder = folderPath();
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder)) {
            result.error = QStringLiteral("cannot create the folder %1").arg(folder);
            return result;
        }
    }
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QDateTime now = QDateTime::currentDateTime();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray text = message.toRfc5322(now, id + QStringLiteral("@pelmora.localhost"));
    // Written aside and renamed into place: a message cut short by a crash never shows in the
    // Outbox. The name is unique, so no message replaces another.
    QSaveFile file(QDir(folder).filePath(now.toString(QStringLiteral("yyyyMMdd-HHmmss-")) + id +
                                         QStringLiteral(".eml")));
    if (!file.open(QIODevice::WriteOnly)) {
        result.error =
            QStringLiteral("cannot create %1: %2").arg(file.fileName(), file.errorString());
        return result;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(text) != text.size() || !file.commit()) {
        result.error =
            QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
        return result;
    }
    result.written = true;
    result.path = file.fileName();
    return result;
}

}  // namespace platform

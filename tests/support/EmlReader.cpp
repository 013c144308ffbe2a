/*
 * Parses a MIME message written to the Outbox. The head is split off at the first blank line,
 * unfolded and its encoded words decoded. A multipart body is then cut at its boundary lines into
 * parts, whose heads are parsed the same way and whose base64 content is decoded. A message is
 * valid only when its closing boundary was seen and at least one part parsed.
 */
#include "support/EmlReader.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/services/MailMessage.h"

namespace testsupport {
namespace {

QString decodeWords(const QString& value) {
    // Only UTF-8 B-encoded words are recognised; other encodings and charsets pass through
    // unchanged.
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    QString out;
    QByteArray pending;
    qsizetype last = 0;
    auto it = word.globalMatch(value);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString between = value.mid(last, m.capturedStart() - last);
        // Whitespace alone between two encoded words is dropped and their bytes are pooled before
        // decoding, so a UTF-8 character split across two words comes out whole.
        if (!between.trimmed().isEmpty()) {
            out += QString::fromUtf8(pending) + between;
            pending.clear();
        }
        pending += QByteArray::fromBase64(m.captured(1).toLatin1());
        last = m.capturedEnd();
    }
    return out + QString::fromUtf8(pending) + value.mid(last);
}

// Splits "headers CRLF CRLF body"; false without the blank line.
bool splitHead(const QByteArray& text, QMap<QString, QString>& headers, QByteArray& body) {
    // Only a CRLF blank line ends the head; text with bare LF never splits, and the message comes
    // back without headers or parts.
    const qsizetype end = text.indexOf("\r\n\r\n");
    if (end < 0) {
        return false;
    }
    QString current;
    for (const QByteArray& line : text.left(end).split('\n')) {
        const QString l = QString::fromUtf8(line.endsWith('\r') ? line.chopped(1) : line);
        // A continuation line is appended with its leading whitespace; one that comes before any
        // header goes under the empty name.
        if (l.startsWith(QLatin1Char(' ')) || l.startsWith(QLatin1Char('\t'))) {
            headers[current] += l;  // folded
            continue;
        }
        const qsizetype colon = l.indexOf(QLatin1Char(':'));
        // A line with no colon, or one that starts with a colon, makes the whole head fail.
        if (colon <= 0) {
            return false;
        }
        // Names are stored lower-case, which is how header() looks them up regardless of case; a
        // repeated header keeps only its last value.
        current = l.left(colon).toLower();
        headers[current] = l.mid(colon + 1).trimmed();
    }
    for (QString& value : headers) {
        value = decodeWords(value);
    }
    // Skips the four bytes of the blank line.
    body = text.mid(end + 4);
    return true;
}

}  // namespace

EmlMessage readEml(const QByteArray& text) {
    EmlMessage message;
    // Equal counts mean no LF without a CR before it; an empty text is not crlfOnly.
    message.crlfOnly = !text.isEmpty() && text.count('\n') == text.count("\r\n");
    QByteArray body;
    if (!splitHead(text, message.headers, body)) {
        return message;
    }
    static const QRegularExpression boundaryOf(QStringLiteral("boundary=\"([^\"]+)\""));
    const QRegularExpressionMatch m =
        boundaryOf.match(message.header(QStringLiteral("Content-Type")));
    // A message without a quoted boundary keeps its headers but has no parts, so it stays invalid.
    if (!m.hasMatch()) {
        return message;
    }
    const QByteArray delimiter = "--" + m.captured(1).toLatin1();
    const QList<QByteArray> pieces = body.split('\n');
    QList<QByteArray> current;
    bool inPart = false;
    bool closed = false;
    const auto flush = [&] {
        if (!inPart) {
            return;
        }
        EmlPart part;
        QByteArray partBody;
        // The lines were split on LF with their CR kept, so rejoining restores the bytes, and a
        // plain part's content keeps the CRLF that came before the next boundary.
        QByteArray joined = current.join('\n') + '\n';
        // A part whose head does not parse is dropped without a trace.
        if (splitHead(joined, part.headers, partBody)) {
            part.content = part.headers.value(QStringLiteral("content-transfer-encoding")) ==
                                   QLatin1String("base64")
                               ? QByteArray::fromBase64(partBody.replace("\r\n", ""))
                               : partBody;
            message.parts.append(part);
        }
        current.clear();
    };
    for (const QByteArray& raw : pieces) {
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        // Both the opening and the closing delimiter end the current part. Preamble text before
        // the first delimiter, and anything after the closing one, is ignored because inPart is
        // false there.
        if (line == delimiter || line == delimiter + "--") {
            flush();
            inPart = line == delimiter;
            // closed is true only when the last delimiter seen was the closing one; any later
            // opening delimiter sets it back to false.
            closed = line != delimiter;
            continue;
        }
        if (inPart) {
            current.append(raw);
        }
    }
    message.valid = closed && !message.parts.isEmpty();
    return message;
}

EmlMessage readEmlFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives a default message, which is invalid.
    return file.open(QIODevice::ReadOnly) ? readEml(file.readAll()) : EmlMessage();
}

QStringList outboxFiles() {
    const QDir outbox(platform::MailOutbox::folderPath());
    QStringList files;
    for (const QString& name :
         outbox.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Time | QDir::Reversed)) {
        files.append(outbox.filePath(name));
    }
    return files;
}

}  // namespace testsupport

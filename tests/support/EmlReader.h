// Reads back the Internet messages the mail composer writes into the Outbox: unfolded headers
// (encoded words decoded), and for a multipart message each part with its headers and its
// base64 content decoded. Strict enough for tests: lines must end in CRLF.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace testsupport {

struct EmlPart {
    QMap<QString, QString> headers;  // names lower-case
    QByteArray content;              // decoded
};

struct EmlMessage {
    bool valid = false;
    bool crlfOnly = false;  // every line ends in CRLF
    QMap<QString, QString> headers;
    QList<EmlPart> parts;

    QString header(const QString& name) const { return headers.value(name.toLower()); }
};

EmlMessage readEml(const QByteArray& text);
EmlMessage readEmlFile(const QString& path);
// The .eml files of the sandbox's Outbox, oldest first.
QStringList outboxFiles();

}  // namespace testsupport

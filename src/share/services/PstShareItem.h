// PstShareItem: what one share carries (a picture with its text, a text, a link or a file). A
// plain value: copying it makes a separate record with the same kind, picture and texts, so a
// share job can hand every sharer its own copy. Sharers post the title with a picture and the
// text as a status.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>
#include <QUrl>

enum class PstShareType { Undefined, URL, Text, Image, File };

struct PstShareItem {
    PstShareType shareType = PstShareType::Undefined;
    QUrl URL;
    QImage image;
    QString title;
    QString text;
    QString tags;
    QByteArray data;
    QString mimeType;
    QString filename;
    QString imagePath;
    QMap<QString, QString> customValues;

    QString customValueForKey(const QString& key) const { return customValues.value(key); }
    void setCustomValueForKey(const QString& value, const QString& key) {
        customValues.insert(key, value);
    }
};

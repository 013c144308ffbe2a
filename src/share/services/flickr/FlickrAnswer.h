// FlickrAnswer: what the Flickr sharer reads of a JSON answer of the REST endpoint. A pure
// reader (bytes in, values out): malformed or foreign input gives an answer with nothing in it,
// never a crash. Any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct FlickrAnswer {
    bool failed = false;   // "stat" is "fail"
    QString message;       // the service's "message" of a failed call
    QString frob;          // "frob"/"_content"
    QString token;         // "auth"/"token"/"_content"
    QString userID;        // text form of "auth"/"user"/"nsid"
    QString userName;      // "auth"/"user"/"username"
    QStringList contacts;  // "nsid" of every "contacts"/"contact"

    [[nodiscard]] static FlickrAnswer fromJson(const QByteArray& body);
};

/*
 * Pulls the fields the Flickr sharer uses out of a JSON answer. Each lookup uses Qt JSON
 * accessors, which give empty values for absent or mistyped members. A body that is not a JSON
 * object therefore leaves every field empty and `failed` false.
 */
#include "share/services/flickr/FlickrAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString content(const QJsonValue& value) {
    // {"_content": "abc"} gives "abc"; a value that is not an object gives an empty text.
    return value.toObject().value(QLatin1String("_content")).toString();
}

// Identifiers come as text; a number is taken in its decimal form.
QString text(const QJsonValue& value) {
    // toInteger keeps a large number whole: 1234567 gives "1234567", where a double's default text
    // would be "1.23457e+06".
    return value.isDouble() ? QString::number(value.toInteger()) : value.toString();
}

}  // namespace

FlickrAnswer FlickrAnswer::fromJson(const QByteArray& body) {
    FlickrAnswer answer;
    const QJsonObject root = QJsonDocument::fromJson(body).object();
    // Only a "stat" of exactly "fail" sets this; a missing "stat" leaves it false.
    answer.failed = root.value(QLatin1String("stat")).toString() == QLatin1String("fail");
    answer.message = root.value(QLatin1String("message")).toString();
    answer.frob = content(root.value(QLatin1String("frob")));
    const QJsonObject auth = root.value(QLatin1String("auth")).toObject();
    answer.token = content(auth.value(QLatin1String("token")));
    const QJsonObject user = auth.value(QLatin1String("user")).toObject();
    answer.userID = text(user.value(QLatin1String("nsid")));
    answer.userName = user.value(QLatin1String("username")).toString();
    const QJsonValue contact =
        root.value(QLatin1String("contacts")).toObject().value(QLatin1String("contact"));
    // A "contact" that is not an array adds no contacts. An entry without "nsid" adds an empty
    // text.
    for (const QJsonValue& entry : contact.toArray()) {
        answer.contacts.append(text(entry.toObject().value(QLatin1String("nsid"))));
    }
    return answer;
}

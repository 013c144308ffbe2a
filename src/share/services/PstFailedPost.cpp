/*
 * Turns a failed answer's status and body into the text a sharer reports.
 */
#include "share/services/PstFailedPost.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "platform/core/Bundle.h"

QString PstFailedPost::errorText(int status, const QByteArray& body) {
    if (status >= 500) {
        return platform::localizedString(
            QStringLiteral("The service encountered an error. Please try again later."));
    }
    // A body that is not a JSON object gives an empty object, so its error reads as absent; a
    // non-string error also gives empty text.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue error = document.object().value(QLatin1String("error"));
    return error.isString() ? error.toString() : QString();
}

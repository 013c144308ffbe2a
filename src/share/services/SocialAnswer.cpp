/*
 * Turns a service's HTTP status and answer body into either a parsed value or a short error text.
 * read refuses an oversized body, takes a bare "true" or "false" below status 400, then parses the
 * body wrapped in a list. It looks for a refusal in an object before it falls back to the status
 * and to whether the body parsed. Every error text passes through failure.
 */
#include "share/services/SocialAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

// An empty text becomes "Unknown Error". A longer text keeps its first kMaxErrorLength - 1
// characters plus an ellipsis, so 250 characters come out as 199 + "…" = 200.
SocialAnswer failure(QString text) {
    if (text.isEmpty()) {
        text = QStringLiteral("Unknown Error");
    }
    if (text.size() > SocialAnswer::kMaxErrorLength) {
        text = text.left(SocialAnswer::kMaxErrorLength - 1) + QChar(0x2026);
    }
    return {{}, text};
}

// A number goes through its double form, so an error code of 190 reads "190". Null, booleans,
// objects and arrays give an empty text.
QString text(const QJsonValue& value) {
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        return QString::number(value.toDouble());
    }
    return {};
}

// The refusal an object describes; nullopt when it describes none.
std::optional<QString> refusal(const QJsonObject& object) {
    // "error" is checked before "error_code". Any object holding "error" counts as a refusal even
    // when its text is empty: {"error": {"code": 1}} gives "", which failure turns into "Unknown
    // Error".
    if (object.contains(QLatin1String("error"))) {
        const QJsonValue error = object.value(QLatin1String("error"));
        if (error.isObject()) {
            return text(error.toObject().value(QLatin1String("message")));
        }
        const QString description = text(object.value(QLatin1String("error_description")));
        return description.isEmpty() ? text(error) : description;
    }
    if (object.contains(QLatin1String("error_code"))) {
        return text(object.value(QLatin1String("error_msg")));
    }
    return std::nullopt;
}

}  // namespace

SocialAnswer SocialAnswer::read(int status, const QByteArray& body) {
    // The size is checked before trimming or parsing, so an oversized answer is refused whatever
    // its status.
    if (body.size() > kMaxBytes) {
        return failure(QStringLiteral("The answer was too long"));
    }
    const QByteArray trimmed = body.trimmed();
    // The bare words count only below 400. A "true" with status 500 falls through to the status
    // refusal below.
    if (status < 400 && trimmed == "true") {
        return {QVariantMap{{QStringLiteral("result"), true}}, {}};
    }
    if (status < 400 && trimmed == "false") {
        return failure(QStringLiteral("This operation can not be completed"));
    }
    // Wrapped in a list so that a bare string or number reads as well; anything that is not
    // exactly one value is malformed.
    QJsonParseError parse{};
    // A body of "done" becomes ["done"] with one value. A body of 1,2 becomes [1,2] with two
    // values, and an empty body becomes [] with none; both are malformed.
    const QJsonDocument document = QJsonDocument::fromJson('[' + trimmed + ']', &parse);
    const QJsonArray values = document.array();
    const bool wellFormed = parse.error == QJsonParseError::NoError && values.size() == 1;
    // The refusal check comes before the status check, so a 4xx or 5xx answer carrying an error
    // shape reports the service's text, not the generic status message.
    if (wellFormed && values.at(0).isObject()) {
        if (const std::optional<QString> error = refusal(values.at(0).toObject())) {
            return failure(*error);
        }
    }
    if (status >= 400) {
        return failure(QStringLiteral("The service refused the request (status %1)").arg(status));
    }
    if (!wellFormed) {
        return failure(QStringLiteral("The answer could not be read"));
    }
    const QJsonValue value = values.at(0);
    if (value.isObject() || value.isArray()) {
        return {value.toVariant(), {}};
    }
    // A scalar is wrapped: "done" gives {"result": "done"}, and null gives a null value under
    // "result".
    return {QVariantMap{{QStringLiteral("result"), value.toVariant()}}, {}};
}

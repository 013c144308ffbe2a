/*
 * Builds the resource server's request addresses and reads its JSON list answers into pack and
 * resource records. A caller first passes the body to parseAnswer, which refuses it on size or
 * shape, then gives the object to hasMorePages, readBatches or readResources. Those readers use
 * objectsOf to keep only object entries, and formatValue and integerValue to turn loose JSON
 * values into text or int. No state is kept between calls; only the log is written.
 */
#include "download/net/RpkServerProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>

#include <cmath>
#include <limits>

#include "download/net/DownloadBatchDO.h"
#include "download/store/DownloadItemDO.h"
#include "download/store/RpkInputCheck.h"
#include "platform/core/Log.h"
#include "platform/services/BuildSetting.h"

namespace {

// Percent-encodes every byte outside the unreserved set, so a value cannot add its own '&' or '='
// parameters to a request.
QString encoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Turns a double into an int. NaN gives 0, out-of-range values are clamped to the int limits, and
// the rest is truncated toward zero: 3.9 gives 3, -3.9 gives -3, and 1e12 gives INT_MAX.
int clampedInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // Both int limits are exact doubles, so the clamp bounds do not round.
    constexpr double kMax = std::numeric_limits<int>::max();
    constexpr double kMin = std::numeric_limits<int>::min();
    return int(std::trunc(std::clamp(value, kMin, kMax)));
}

// The members of a list answer's array that are objects; anything else (a number, a text, null)
// is no record and would only make a blank row.
QList<QJsonObject> objectsOf(const QJsonValue& list, QLatin1String name) {
    QList<QJsonObject> objects;
    if (!list.isArray()) {
        return objects;
    }
    const QJsonArray array = list.toArray();
    for (const QJsonValue& element : array) {
        if (element.isObject()) {
            objects.append(element.toObject());
        }
    }
    // Reports only how many entries were dropped. For [1, {...}, null], one object is kept and the
    // log says 2 entries were skipped.
    if (objects.size() != array.size()) {
        platform::log(QStringLiteral("Error: %1 entries of \"%2\" skipped: not an object")
                          .arg(array.size() - objects.size())
                          .arg(name));
    }
    return objects;
}

}  // namespace

QString RpkServerProtocol::baseAddress() {
    QString base =
        platform::BuildSetting::value("PELMORA_RESOURCE_SERVER", PELMORA_RESOURCE_SERVER);
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base;
}

QString RpkServerProtocol::packListRequest(const QString& base, const QString& restype, int width) {
    // The two-argument arg on the restype line fills %3 and %4 in one pass; the calls before it
    // fill %1 and %2, and the last call fills %5.
    return base + QStringLiteral(
                      "/ResManage/bat.shtml?action=getBatch&device=%1&width=%2"
                      "&restype=%3&lang=%4&versionCode=%5")
                      .arg(QStringLiteral("0"))
                      .arg(width)
                      .arg(encoded(restype), QStringLiteral("en"))
                      .arg(kVersionCode);
}

QString RpkServerProtocol::resourceListRequest(const QString& base, const QString& restype,
                                               int sort, const QString& batchId) {
    return base + QStringLiteral(
                      "/ResManage/res.shtml?action=searchRes&device=0&width=320"
                      "&restype=%1&sort=%2&batchId=%3")
                      .arg(encoded(restype))
                      .arg(sort)
                      .arg(encoded(batchId));
}

// Appends the paging parameters without checking that `request` already carries a query; both
// request builders above produce one.
QString RpkServerProtocol::pagedRequest(const QString& request, int page, int size) {
    return request + QStringLiteral("&page=%1&size=%2").arg(page).arg(size);
}

QString RpkServerProtocol::formatValue(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Double: {
            const double number = value.toDouble();
            // Only whole numbers below 1e15 in magnitude are printed as integers, so 42.0 gives
            // "42" with no ".0". Other numbers use up to 16 significant digits, so 0.5 gives
            // "0.5".
            if (std::trunc(number) == number && std::abs(number) < 1e15) {
                return QString::number(qint64(number));
            }
            return QString::number(number, 'g', 16);
        }
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QJsonValue::Null:
            return QStringLiteral("<null>");
        case QJsonValue::Array:
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        case QJsonValue::Object:
            return QString::fromUtf8(
                QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        // A missing member falls through to "(null)", which keeps it apart from a JSON null
        // ("<null>").
        case QJsonValue::Undefined:
            break;
    }
    return QStringLiteral("(null)");
}

int RpkServerProtocol::integerValue(const QJsonValue& value) {
    if (value.isDouble()) {
        return clampedInt(value.toDouble());
    }
    if (value.isBool()) {
        return value.toBool() ? 1 : 0;
    }
    if (!value.isString()) {
        return 0;
    }
    // Leading blanks, a sign, then as many digits as there are.
    const QString text = value.toString();
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 number = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        // Accumulation stops growing at INT_MAX + 1. This keeps the qint64 from overflowing on
        // long digit strings, and the negated value still reaches exactly INT_MIN.
        number = std::min<qint64>(number * 10 + (text[i].unicode() - u'0'),
                                  qint64(std::numeric_limits<int>::max()) + 1);
    }
    return clampedInt(double(negative ? -number : number));
}

std::optional<QJsonObject> RpkServerProtocol::parseAnswer(const QByteArray& body) {
    // The size is checked before parsing, so an oversized body is never handed to the JSON parser.
    if (body.size() > kMaxListAnswerBytes) {
        platform::log(QStringLiteral("Error: list answer of %1 bytes refused").arg(body.size()));
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Valid JSON whose top level is an array or scalar is refused too. The log then gives "type"
    // instead of a parser message.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        platform::log(QStringLiteral("Error: list answer is not a JSON object (%1)")
                          .arg(error.error != QJsonParseError::NoError ? error.errorString()
                                                                       : QStringLiteral("type")));
        return std::nullopt;
    }
    return document.object();
}

bool RpkServerProtocol::hasMorePages(const QJsonObject& answer) {
    // Missing or non-numeric members read as 0, so an answer without paging fields has no more
    // pages (0 < 0). With page "2" and totalPage "3" there is one more.
    return integerValue(answer.value(QLatin1String("page"))) <
           integerValue(answer.value(QLatin1String("totalPage")));
}

QList<std::shared_ptr<DownloadBatchDO>> RpkServerProtocol::readBatches(const QJsonObject& answer) {
    QList<std::shared_ptr<DownloadBatchDO>> batches;
    const QLatin1String name("batch");
    for (const QJsonObject& member : objectsOf(answer.value(name), name)) {
        auto batch = std::make_shared<DownloadBatchDO>();
        // Batch setters receive the raw JSON values. Unlike readResources, no text conversion
        // happens here.
        batch->setBatchId(member.value(QLatin1String("batchId")));
        batch->setBatchName(member.value(QLatin1String("batchName")));
        batch->setBatchSize(member.value(QLatin1String("batchSize")));
        batch->setReleaseDate(member.value(QLatin1String("releaseDate")));
        batch->setIconUrl(member.value(QLatin1String("iconUrl")));
        batch->setRestype(member.value(QLatin1String("restype")));
        batch->setVersion(member.value(QLatin1String("version")));
        batches.append(std::move(batch));
    }
    return batches;
}

QList<std::shared_ptr<DownloadItemDO>> RpkServerProtocol::readResources(const QJsonObject& answer) {
    QList<std::shared_ptr<DownloadItemDO>> items;
    const QLatin1String name("res");
    for (const QJsonObject& member : objectsOf(answer.value(name), name)) {
        const auto text = [&member](const char* key) {
            return formatValue(member.value(QLatin1String(key)));
        };
        auto item = std::make_shared<DownloadItemDO>();
        // Every field becomes text through formatValue, so a missing member is stored as "(null)"
        // and a numeric id as its decimal digits.
        item->setResId(text("resId"));
        item->setRestype(text("restype"));
        item->setBatchId(text("batchId"));
        item->setFiletype(text("filetype"));
        item->setDlCount(text("dlCount"));
        item->setIconUrl(text("iconUrl"));
        item->setDlUrl(text("dlUrl"));
        item->setRate(text("rate"));
        // The id and type are checked after conversion, so the check sees the text that is stored.
        // A failing entry is skipped without stopping the loop.
        if (!RpkInputCheck::isSafeName(item->resId()) ||
            !RpkInputCheck::isSafeName(item->restype())) {
            platform::log(QStringLiteral("Error: resource refused, unsafe id or type: %1 / %2")
                              .arg(item->resId().left(64), item->restype().left(64)));
            continue;
        }
        items.append(std::move(item));
    }
    return items;
}

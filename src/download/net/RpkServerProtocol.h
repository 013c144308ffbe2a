// The resource-pack server's requests and answers: the texts of the pack-list, resource-list and
// paging requests, and the readers that turn a list answer (a UTF-8 JSON object) into pack and
// resource records. Values put into a request are percent-encoded; answers larger than
// kMaxListAnswerBytes, or that are not a JSON object, are refused before anything is read.
// Resources whose id or type is not a safe name (RpkInputCheck) are dropped with a log line, since
// both become folder and file names. Pure functions apart from the log.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class DownloadBatchDO;
class DownloadItemDO;

class RpkServerProtocol {
public:
    RpkServerProtocol() = delete;

    static constexpr int kPageSize = 12;
    static constexpr int kVersionCode = 3;
    // A pack whose "version" reads as this integer is shown as new.
    static constexpr int kNewPackVersion = 3;
    static constexpr qsizetype kMaxListAnswerBytes = 4 * 1024 * 1024;

    // The server's scheme and host: the build setting PELMORA_RESOURCE_SERVER, which the
    // environment variable or user default of that name overrides. No trailing slash.
    static QString baseAddress();

    // The pack list of one resource type, for a screen `width` points wide.
    static QString packListRequest(const QString& base, const QString& restype, int width);
    // The resources of one pack in the order of `sort` (0, 1 or 2).
    static QString resourceListRequest(const QString& base, const QString& restype, int sort,
                                       const QString& batchId);
    // `request` with the page and size parameters appended.
    static QString pagedRequest(const QString& request, int page, int size);

    // A JSON value as text the way the server's values are formatted: a string unchanged, a number
    // in decimal, a boolean as 1 or 0, null as "<null>" and a missing member as "(null)".
    static QString formatValue(const QJsonValue& value);
    // The integer value of a number or of a numeric text's leading digits; 0 otherwise.
    static int integerValue(const QJsonValue& value);

    // The answer object, or nothing when the body is too large, not UTF-8 JSON or not an object.
    [[nodiscard]] static std::optional<QJsonObject> parseAnswer(const QByteArray& body);
    // "page" < "totalPage".
    [[nodiscard]] static bool hasMorePages(const QJsonObject& answer);
    // The packs of "batch", in answer order (empty when it is missing or not a list). Entries
    // that are not objects are skipped (logged), here and in readResources.
    [[nodiscard]] static QList<std::shared_ptr<DownloadBatchDO>> readBatches(
        const QJsonObject& answer);
    // The resources of "res", in answer order, each with progress 0; unsafe ones are dropped.
    [[nodiscard]] static QList<std::shared_ptr<DownloadItemDO>> readResources(
        const QJsonObject& answer);
};

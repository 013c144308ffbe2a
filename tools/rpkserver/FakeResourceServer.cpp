/*
 * Serves the fake catalogue over HTTP. route() installs one GET handler that logs each request's
 * target, then answers from a replaced Answer if one is set for the path, else from the pack-list
 * or resource-list JSON, else with a pack's icon or a resource file, else with a 404. The test
 * thread and the server's threads share the catalogue, the replaced answers and the request log,
 * and touch them only under m_lock. The list builders take no lock themselves and rely on the
 * handler holding it.
 */
#include "FakeResourceServer.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace {

constexpr int kDefaultPageSize = 12;

// Copies the query parameters into a map; a key given more than once keeps only one of its values.
QMap<QString, QString> queryOf(const httplib::Request& request) {
    QMap<QString, QString> query;
    for (const auto& [key, value] : request.params) {
        query.insert(QString::fromStdString(key), QString::fromStdString(value));
    }
    return query;
}

// The page of `items` the query asks for, and the paging members.
template <typename T>
QList<T> pageOf(const QList<T>& items, const QMap<QString, QString>& query, QJsonObject& answer) {
    // A missing or non-numeric size or page reads as 0 and is raised to 1, so a query without size
    // gets pages of one item.
    const int size = std::max(1, query.value(QStringLiteral("size")).toInt());
    const int page = std::max(1, query.value(QStringLiteral("page")).toInt());
    // The page count is rounded up: 25 items in pages of 12 give 3 pages, and the third holds only
    // item 24.
    const int total = int((items.size() + size - 1) / size);
    answer.insert(QStringLiteral("page"), page);
    // An empty list still reports one page.
    answer.insert(QStringLiteral("totalPage"), std::max(total, 1));
    answer.insert(QStringLiteral("size"), size);
    // A page past the end gives an empty list, because mid starts beyond the items.
    return items.mid(qsizetype(page - 1) * size, size);
}

}  // namespace

FakeResourceServer::FakeResourceServer() {
    route();
}

FakeResourceServer::~FakeResourceServer() {
    stop();
}

bool FakeResourceServer::start(int port) {
    return m_http.start(port);
}

void FakeResourceServer::stop() {
    m_http.stop();
}

QString FakeResourceServer::baseUrl() const {
    return m_http.baseUrl();
}

void FakeResourceServer::addPack(const Pack& pack) {
    const std::lock_guard guard(m_lock);
    m_packs.append(pack);
}

QString FakeResourceServer::fileUrl(const Resource& resource) const {
    const QString extension =
        resource.filetype == QLatin1String("ZIP") ? QStringLiteral("zip") : QStringLiteral("png");
    return baseUrl() + QStringLiteral("/files/%1.%2").arg(resource.resId, extension);
}

QString FakeResourceServer::iconUrl(const QString& id) const {
    return baseUrl() + QStringLiteral("/icons/%1.png").arg(id);
}

void FakeResourceServer::setAnswer(const QString& path, const Answer& answer) {
    const std::lock_guard guard(m_lock);
    m_answers.insert(path, answer);
}

QStringList FakeResourceServer::requests() const {
    const std::lock_guard guard(m_lock);
    return m_requests;
}

// Counts targets that equal path or are path followed by a query: hits("/a") counts "/a" and
// "/a?x=1" but not "/ab".
int FakeResourceServer::hits(const QString& path) const {
    const std::lock_guard guard(m_lock);
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(), [&path](const QString& r) {
        return r == path || r.startsWith(path + QLatin1Char('?'));
    }));
}

// Icons must match exactly. A file matches when the full file URL ends with path, so path is
// compared with the URL's trailing "/files/<id>.<ext>".
bool FakeResourceServer::servesPath(const Resource& resource, const QString& path) const {
    return path == QStringLiteral("/icons/%1.png").arg(resource.resId) ||
           fileUrl(resource).endsWith(path);
}

// restype selects the packs, which are then paged in catalogue order; a query without restype
// matches only packs whose restype is empty.
QByteArray FakeResourceServer::packListJson(const QMap<QString, QString>& query) const {
    const QString type = query.value(QStringLiteral("restype"));
    QList<Pack> packs;
    for (const Pack& pack : m_packs) {
        if (pack.restype == type) {
            packs.append(pack);
        }
    }
    QJsonObject answer;
    QJsonArray batch;
    for (const Pack& pack : pageOf(packs, query, answer)) {
        QJsonObject member;
        member.insert(QStringLiteral("batchId"), pack.batchId);
        member.insert(QStringLiteral("batchName"), pack.batchName);
        member.insert(QStringLiteral("batchSize"), int(pack.resources.size()));
        // A pack whose drawPictures has not run yet still gets an iconUrl, because its icon is
        // drawn when that URL is requested.
        const bool hasIcon = !pack.icon.isEmpty() || pack.drawPictures;
        member.insert(QStringLiteral("iconUrl"),
                      hasIcon ? QJsonValue(iconUrl(pack.batchId)) : QJsonValue(QJsonValue::Null));
        member.insert(QStringLiteral("releaseDate"), pack.releaseDate);
        member.insert(QStringLiteral("restype"), pack.restype);
        member.insert(QStringLiteral("version"), pack.version);
        batch.append(member);
    }
    answer.insert(QStringLiteral("batch"), batch);
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// If several packs share the batchId, the last one's resources are listed; an unknown batchId
// gives an empty page.
QByteArray FakeResourceServer::resourceListJson(const QMap<QString, QString>& query) const {
    const QString batchId = query.value(QStringLiteral("batchId"));
    QList<Resource> resources;
    for (const Pack& pack : m_packs) {
        if (pack.batchId == batchId) {
            resources = pack.resources;
        }
    }
    // Sort 1 is the newest last, sort 2 by rating; 0 the pack's own order.
    const int sort = query.value(QStringLiteral("sort")).toInt();
    if (sort == 1) {
        std::reverse(resources.begin(), resources.end());
    } else if (sort == 2) {
        // A stable sort keeps the pack's order among resources with equal rates.
        std::stable_sort(resources.begin(), resources.end(),
                         [](const Resource& a, const Resource& b) { return a.rate > b.rate; });
    }
    QJsonObject answer;
    QJsonArray res;
    for (const Resource& resource : pageOf(resources, query, answer)) {
        QJsonObject member;
        member.insert(QStringLiteral("resId"), resource.resId);
        member.insert(QStringLiteral("restype"), resource.restype);
        member.insert(QStringLiteral("batchId"), batchId);
        member.insert(QStringLiteral("filetype"), resource.filetype);
        // A made-up download count derived from the rating: rate 3 gives 121.
        member.insert(QStringLiteral("dlCount"), 100 + resource.rate * 7);
        member.insert(QStringLiteral("iconUrl"), iconUrl(resource.resId));
        member.insert(QStringLiteral("dlUrl"),
                      resource.dlUrl.isEmpty() ? fileUrl(resource) : resource.dlUrl);
        member.insert(QStringLiteral("rate"), resource.rate);
        res.append(member);
    }
    answer.insert(QStringLiteral("res"), res);
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

void FakeResourceServer::route() {
    // The handler holds m_lock until it returns, so catalogue changes, replaced answers and lazy
    // drawing never interleave with another request.
    m_http.http().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        const QString path = QString::fromStdString(request.path);
        const QMap<QString, QString> query = queryOf(request);
        std::unique_lock guard(m_lock);
        m_requests.append(QString::fromStdString(request.target));

        // Replaced answers are looked up before the built-in routes, so they can also override the
        // list endpoints.
        if (const auto answer = m_answers.constFind(path); answer != m_answers.cend()) {
            response.status = answer->status;
            const std::string body = answer->body.toStdString();
            const std::string type = answer->contentType.toStdString();
            // Zeros are sent with their announced length. The trickle provider writes one zero
            // byte per call and then sleeps, and it ends the answer once the server is stopping or
            // the client stops taking data.
            if (answer->streamedZeros >= 0 && answer->trickleIntervalMs > 0) {
                const auto pause = std::chrono::milliseconds(answer->trickleIntervalMs);
                response.set_content_provider(
                    size_t(answer->streamedZeros), type,
                    [this, pause](size_t, size_t, httplib::DataSink& sink) {
                        if (m_http.isStopping() || !sink.write("\0", 1)) {
                            return false;
                        }
                        std::this_thread::sleep_for(pause);
                        return true;
                    });
            } else if (answer->streamedZeros >= 0) {
                response.set_content_provider(
                    size_t(answer->streamedZeros), type,
                    [](size_t offset, size_t length, httplib::DataSink& sink) {
                        // Each call writes up to 64 KiB of zeros from one shared buffer; min keeps
                        // each write within the length asked for.
                        static const std::string zeros(64 * 1024, '\0');
                        return sink.write(zeros.data(), std::min(length, zeros.size()));
                    });
            } else if (answer->withoutLength) {
                response.set_chunked_content_provider(
                    type, [body](size_t offset, httplib::DataSink& sink) {
                        // Each call writes the body from offset on; the call after the whole body
                        // has gone out marks the end of the chunked answer.
                        if (offset < body.size()) {
                            sink.write(body.data() + offset, body.size() - offset);
                        } else {
                            sink.done();
                        }
                        return true;
                    });
            } else {
                response.set_content(body, type);
            }
            return;
        }
        if (path == QLatin1String("/ResManage/bat.shtml")) {
            response.set_content(packListJson(query).toStdString(), "application/json");
            return;
        }
        if (path == QLatin1String("/ResManage/res.shtml")) {
            response.set_content(resourceListJson(query).toStdString(), "application/json");
            return;
        }
        // For each pack, a request for any of its icons or files first runs its drawPictures.
        for (Pack& pack : m_packs) {
            const bool packIcon = path == QStringLiteral("/icons/%1.png").arg(pack.batchId);
            const bool ofPack =
                packIcon ||
                std::any_of(pack.resources.cbegin(), pack.resources.cend(),
                            [&](const Resource& resource) { return servesPath(resource, path); });
            if (ofPack && pack.drawPictures) {
                // The function is cleared before it runs, so each pack is drawn at most once. draw
                // fills in the pack inside m_packs, which the lookups below then read.
                const std::function<void(Pack&)> draw = std::exchange(pack.drawPictures, {});
                draw(pack);
            }
            // A pack icon that is still empty after drawing falls through to the resources and, if
            // none of them matches, to the 404.
            if (packIcon && !pack.icon.isEmpty()) {
                response.set_content(pack.icon.toStdString(), "image/png");
                return;
            }
            for (const Resource& resource : pack.resources) {
                if (path == QStringLiteral("/icons/%1.png").arg(resource.resId)) {
                    response.set_content(resource.icon.toStdString(), "image/png");
                    return;
                }
                if (fileUrl(resource).endsWith(path)) {
                    response.set_content(resource.body.toStdString(),
                                         resource.filetype == QLatin1String("ZIP")
                                             ? "application/zip"
                                             : "image/png");
                    return;
                }
            }
        }
        response.status = 404;
        response.set_content("not found", "text/plain");
    });
}

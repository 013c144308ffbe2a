// PstLocGoogle: the nearby-place search on the place-search web service
// ("/maps/api/place/search/json" on the host of the setting PELMORA_PLACE_SEARCH_URL), by
// position or by keyword. The answer is bounded before it is read; "ZERO_RESULTS" is a finished
// query without places, any other status but "OK" a failure with that status. The address is
// never logged (it carries the key). Main thread only.
#pragma once

#include <QUrl>

#include <memory>

#include "platform/http/BoundedReply.h"
#include "share/services/places/PstLocQuerier.h"
#include "share/transport/PstOAuthFetcher.h"

class PstLocGoogle : public PstLocQuerier {
    Q_OBJECT
public:
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;

    explicit PstLocGoogle(QObject* parent = nullptr);
    ~PstLocGoogle() override;

    QString key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }
    // The place-search address of the service setting.
    static QUrl endpoint();

    void queryByLocation(double latitude, double longitude) override;
    void queryByKeyword(const QString& keyword) override;
    void loadParameters();
    void query();
    // Reads one answer (status 0 for a request that got none).
    void queryFinish(int status, const QByteArray& body);
    // The address of the next query.
    QUrl queryURL() const;

private:
    QString m_key;
    // The query under way; deleting it aborts it.
    std::unique_ptr<platform::BoundedReply> m_request;
};

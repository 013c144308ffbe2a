// One pack (batch) of the resource server's pack list, as the list answer gave it. Each field
// holds the answer member of the same name unchanged (text, number or null), so the screens decide
// how to show it. Main thread only.
#pragma once

#include <QJsonValue>
#include <QString>

class DownloadBatchDO {
public:
    QJsonValue batchId() const { return m_batchId; }
    void setBatchId(const QJsonValue& value) { m_batchId = value; }
    QJsonValue batchName() const { return m_batchName; }
    void setBatchName(const QJsonValue& value) { m_batchName = value; }
    QJsonValue batchSize() const { return m_batchSize; }
    void setBatchSize(const QJsonValue& value) { m_batchSize = value; }
    QJsonValue releaseDate() const { return m_releaseDate; }
    void setReleaseDate(const QJsonValue& value) { m_releaseDate = value; }
    // May be JSON null.
    QJsonValue iconUrl() const { return m_iconUrl; }
    void setIconUrl(const QJsonValue& value) { m_iconUrl = value; }
    QJsonValue restype() const { return m_restype; }
    void setRestype(const QJsonValue& value) { m_restype = value; }
    QJsonValue version() const { return m_version; }
    void setVersion(const QJsonValue& value) { m_version = value; }

    // The integer value of `version` (a number or a numeric text; 0 otherwise). 3 marks a new pack.
    int versionNumber() const;

private:
    QJsonValue m_batchId{QJsonValue::Undefined};
    QJsonValue m_batchName{QJsonValue::Undefined};
    QJsonValue m_batchSize{QJsonValue::Undefined};
    QJsonValue m_releaseDate{QJsonValue::Undefined};
    QJsonValue m_iconUrl{QJsonValue::Undefined};
    QJsonValue m_restype{QJsonValue::Undefined};
    QJsonValue m_version{QJsonValue::Undefined};
};

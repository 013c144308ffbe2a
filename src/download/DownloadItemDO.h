// One downloadable resource of a pack, as the resource-list answer gave it, plus what the resource
// list adds while it runs: the download progress and, once stored, the relative storage path.
// Every text field holds the answer member formatted as text (see RpkServerProtocol). Main thread
// only; the list screen and its download service share one record.
#pragma once

#include <QString>

class DownloadItemDO {
public:
    QString resId() const { return m_resId; }
    void setResId(const QString& value) { m_resId = value; }
    // Never filled from the answer.
    QString releaseDate() const { return m_releaseDate; }
    void setReleaseDate(const QString& value) { m_releaseDate = value; }
    QString dlCount() const { return m_dlCount; }
    void setDlCount(const QString& value) { m_dlCount = value; }
    QString rate() const { return m_rate; }
    void setRate(const QString& value) { m_rate = value; }
    QString dlUrl() const { return m_dlUrl; }
    void setDlUrl(const QString& value) { m_dlUrl = value; }
    QString iconUrl() const { return m_iconUrl; }
    void setIconUrl(const QString& value) { m_iconUrl = value; }
    QString restype() const { return m_restype; }
    void setRestype(const QString& value) { m_restype = value; }
    // "ZIP" (exactly) for a pack that is unpacked; anything else is stored as one picture.
    QString filetype() const { return m_filetype; }
    void setFiletype(const QString& value) { m_filetype = value; }
    QString batchId() const { return m_batchId; }
    void setBatchId(const QString& value) { m_batchId = value; }
    // 0 to 1; 0 when no download ran.
    float dlProgress() const { return m_dlProgress; }
    void setDlProgress(float value) { m_dlProgress = value; }
    QString path() const { return m_path; }
    void setPath(const QString& value) { m_path = value; }

    bool isZipPack() const { return m_filetype == QLatin1String("ZIP"); }

private:
    QString m_resId;
    QString m_releaseDate;
    QString m_dlCount;
    QString m_rate;
    QString m_dlUrl;
    QString m_iconUrl;
    QString m_restype;
    QString m_filetype;
    QString m_batchId;
    float m_dlProgress = 0;
    QString m_path;
};

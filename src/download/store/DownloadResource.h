// DownloadResource: the ten texts that describe one downloadable resource of a pack, shared by the
// resource list's record (DownloadItemDO) and the installed-resource index's entry
// (EncodedDownloadImage): identifiers, counts, addresses, type, file type, batch and the relative
// storage path. A text may be absent (a null QString). Main thread only.
#pragma once

#include <QString>

class DownloadResource {
public:
    QString resId() const { return m_resId; }
    void setResId(const QString& value) { m_resId = value; }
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
    // "ZIP" (exactly) for a pack that is unpacked into a folder; anything else is one picture.
    QString filetype() const { return m_filetype; }
    void setFiletype(const QString& value) { m_filetype = value; }
    QString batchId() const { return m_batchId; }
    void setBatchId(const QString& value) { m_batchId = value; }
    QString path() const { return m_path; }
    void setPath(const QString& value) { m_path = value; }

    bool operator==(const DownloadResource& other) const = default;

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
    QString m_path;
};

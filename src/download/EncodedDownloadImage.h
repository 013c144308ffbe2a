// One entry of the installed-resource index: a resource the user downloaded, with the relative
// path of its files ("/downloads/<type>/<id>" for an unpacked pack, "/downloads/<type>/<id>.png"
// for a picture). Every text may be absent (a null QString). Entries are shared between the index
// and the lists handed to the tools; a copy is an independent entry. Main thread only.
#pragma once

#include <QString>

class EncodedDownloadImage {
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
    // "ZIP" when `path` names an unpacked folder; otherwise `path` names one PNG picture.
    QString filetype() const { return m_filetype; }
    void setFiletype(const QString& value) { m_filetype = value; }
    QString batchId() const { return m_batchId; }
    void setBatchId(const QString& value) { m_batchId = value; }
    QString path() const { return m_path; }
    void setPath(const QString& value) { m_path = value; }
    // Stored and restored; the program never sets it.
    bool isNew() const { return m_isNew; }
    void setIsNew(bool value) { m_isNew = value; }

    bool operator==(const EncodedDownloadImage& other) const = default;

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
    bool m_isNew = false;
};

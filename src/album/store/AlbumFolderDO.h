// One album of the album store: the row the album database fills and the album service writes
// back, shared by the screens that show albums. The photo list is shared, not copied: a screen
// that reorders or removes photos changes the list every holder sees.
// Main thread only.
#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <utility>

class AlbumPhotoDO;

class AlbumFolderDO {
public:
    using PhotoList = QList<std::shared_ptr<AlbumPhotoDO>>;

    QString albumTitle() const { return m_albumTitle; }
    void setAlbumTitle(const QString& albumTitle) { m_albumTitle = albumTitle; }
    QString descrption() const { return m_descrption; }
    void setDescrption(const QString& descrption) { m_descrption = descrption; }
    // Stored and read back only; nothing compares it.
    QString pass() const { return m_pass; }
    void setPass(const QString& pass) { m_pass = pass; }
    QString aPath() const { return m_aPath; }
    void setAPath(const QString& aPath) { m_aPath = aPath; }
    QString aCreateDate() const { return m_aCreateDate; }
    void setACreateDate(const QString& aCreateDate) { m_aCreateDate = aCreateDate; }
    QString aModifyDate() const { return m_aModifyDate; }
    void setAModifyDate(const QString& aModifyDate) { m_aModifyDate = aModifyDate; }
    QString colorType() const { return m_colorType; }
    void setColorType(const QString& colorType) { m_colorType = colorType; }
    qint32 albumID() const { return m_albumID; }
    void setAlbumID(qint32 albumID) { m_albumID = albumID; }
    // 0 grid, 1 list.
    qint32 viewType() const { return m_viewType; }
    void setViewType(qint32 viewType) { m_viewType = viewType; }
    // 0 title, 1 date created, 2 date modified, 3 star rating.
    qint32 sortType() const { return m_sortType; }
    void setSortType(qint32 sortType) { m_sortType = sortType; }
    qint32 iconID() const { return m_iconID; }
    void setIconID(qint32 iconID) { m_iconID = iconID; }
    // Stored and read back only; nothing acts on it.
    bool isLock() const { return m_isLock; }
    void setIsLock(bool isLock) { m_isLock = isLock; }
    QString attribute_01() const { return m_attribute_01; }
    void setAttribute_01(const QString& value) { m_attribute_01 = value; }
    QString attribute_02() const { return m_attribute_02; }
    void setAttribute_02(const QString& value) { m_attribute_02 = value; }
    QString attribute_03() const { return m_attribute_03; }
    void setAttribute_03(const QString& value) { m_attribute_03 = value; }
    QString attribute_04() const { return m_attribute_04; }
    void setAttribute_04(const QString& value) { m_attribute_04 = value; }
    QString attribute_05() const { return m_attribute_05; }
    void setAttribute_05(const QString& value) { m_attribute_05 = value; }
    qint32 sortNumber() const { return m_sortNumber; }
    void setSortNumber(qint32 sortNumber) { m_sortNumber = sortNumber; }
    qint32 aconID() const { return m_aconID; }
    void setAconID(qint32 aconID) { m_aconID = aconID; }
    // The album's identity for its photos.
    qint32 cID() const { return m_cID; }
    void setCID(qint32 cID) { m_cID = cID; }
    qint32 acType() const { return m_acType; }
    void setAcType(qint32 acType) { m_acType = acType; }

    // The album's photos in its sort order; nullptr until they are loaded. The list itself is
    // shared with whoever set it.
    std::shared_ptr<PhotoList> photos() const { return m_photos; }
    void setPhotos(std::shared_ptr<PhotoList> photos) { m_photos = std::move(photos); }

private:
    QString m_albumTitle;
    QString m_descrption;
    QString m_pass;
    QString m_aPath;
    QString m_aCreateDate;
    QString m_aModifyDate;
    QString m_colorType;
    qint32 m_albumID = 0;
    qint32 m_viewType = 0;
    qint32 m_sortType = 0;
    qint32 m_iconID = 0;
    bool m_isLock = false;
    QString m_attribute_01;
    QString m_attribute_02;
    QString m_attribute_03;
    QString m_attribute_04;
    QString m_attribute_05;
    qint32 m_sortNumber = 0;
    qint32 m_aconID = 0;
    qint32 m_cID = 0;
    qint32 m_acType = 0;
    std::shared_ptr<PhotoList> m_photos;
};

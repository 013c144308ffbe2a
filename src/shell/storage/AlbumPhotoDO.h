// One stored photo of the album store: the row the album database fills and the album service
// writes back, shared by every screen that shows it. It also knows where its files live: one
// folder per photo, Documents/library/<day of filing>/P<key in eight digits or more>.
// Text fields keep the difference between "none" (a null QString) and empty.
// Main thread only.
#pragma once

#include <QDateTime>
#include <QLatin1String>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class AlbumPhotoDO {
public:
    // A coordinate with this decimal value means the photo has no location. It is stored as
    // kNoLocationText by the database and as "9999999" when filed without a record, so readers
    // compare values, never texts.
    static constexpr double kNoLocationValue = 9999999.0;
    static constexpr QLatin1String kNoLocationText{"9999999.0"};

    qint32 pID() const { return m_pID; }
    void setPID(qint32 pID) { m_pID = pID; }
    qint32 aID() const { return m_aID; }
    void setAID(qint32 aID) { m_aID = aID; }
    QString pTitle() const { return m_pTitle; }
    void setPTitle(QString pTitle) { m_pTitle = std::move(pTitle); }
    QString pTag() const { return m_pTag; }
    void setPTag(QString pTag) { m_pTag = std::move(pTag); }
    QString pDescription() const { return m_pDescription; }
    void setPDescription(QString pDescription) { m_pDescription = std::move(pDescription); }
    QString pCreateDate() const { return m_pCreateDate; }
    void setPCreateDate(QString pCreateDate) { m_pCreateDate = std::move(pCreateDate); }
    QString pModifyDate() const { return m_pModifyDate; }
    void setPModifyDate(QString pModifyDate) { m_pModifyDate = std::move(pModifyDate); }
    QString pOriginFilepath() const { return m_pOriginFilepath; }
    void setPOriginFilepath(QString path) { m_pOriginFilepath = std::move(path); }
    QString pModifyFilepath() const { return m_pModifyFilepath; }
    void setPModifyFilepath(QString path) { m_pModifyFilepath = std::move(path); }
    QString pStar() const { return m_pStar; }
    void setPStar(QString pStar) { m_pStar = std::move(pStar); }
    QString attribute_01() const { return m_attribute_01; }
    void setAttribute_01(QString value) { m_attribute_01 = std::move(value); }
    QString attribute_02() const { return m_attribute_02; }
    void setAttribute_02(QString value) { m_attribute_02 = std::move(value); }
    QString attribute_03() const { return m_attribute_03; }
    void setAttribute_03(QString value) { m_attribute_03 = std::move(value); }
    QString attribute_04() const { return m_attribute_04; }
    void setAttribute_04(QString value) { m_attribute_04 = std::move(value); }
    QString attribute_05() const { return m_attribute_05; }
    void setAttribute_05(QString value) { m_attribute_05 = std::move(value); }
    QString plongitude() const { return m_plongitude; }
    void setPlongitude(QString plongitude) { m_plongitude = std::move(plongitude); }
    QString platitude() const { return m_platitude; }
    void setPlatitude(QString platitude) { m_platitude = std::move(platitude); }
    qint32 eid() const { return m_eid; }
    void setEid(qint32 eid) { m_eid = eid; }
    qint32 cid() const { return m_cid; }
    void setCid(qint32 cid) { m_cid = cid; }
    bool isTemp() const { return m_isTemp; }
    void setIsTemp(bool isTemp) { m_isTemp = isTemp; }

    // Full paths, computed on every call; nothing is created on disk. Without a creation date of
    // at least ten characters the folder is today's (UTC), so such a record moves at midnight.
    QString getPhotoFolder() const;
    QString getModifyImagePath() const;   // the working rendition
    QString getPreviewImagePath() const;  // the screen-size rendition
    QString getIconImagePath() const;     // the thumbnail
    QString getOriginImagePath() const;   // written only by a clone

    // Every field copied except isTemp, which starts false.
    std::shared_ptr<AlbumPhotoDO> copy() const;

    // The decimal value of a coordinate text; std::nullopt when it is missing, empty or not a
    // finite number (such a text never stands for a real position).
    static std::optional<double> coordinateValue(const QString& text);
    // True when both texts are numbers and neither is the no-location value.
    bool hasLocation() const;

    // The date text records carry: "2011-05-03 10:22:11 +0000" (UTC). Compared and sorted as text.
    static QString dateText(const QDateTime& time);
    static QString currentDateText() { return dateText(QDateTime::currentDateTimeUtc()); }

private:
    qint32 m_pID = 0;
    qint32 m_aID = 0;
    QString m_pTitle;
    QString m_pTag;
    QString m_pDescription;
    QString m_pCreateDate;
    QString m_pModifyDate;
    QString m_pOriginFilepath;
    QString m_pModifyFilepath;
    QString m_pStar;
    QString m_attribute_01;
    QString m_attribute_02;
    QString m_attribute_03;
    QString m_attribute_04;
    QString m_attribute_05;
    QString m_plongitude;
    QString m_platitude;
    qint32 m_eid = 0;
    qint32 m_cid = 0;
    bool m_isTemp = false;
};

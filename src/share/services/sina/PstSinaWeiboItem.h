// PstSinaWeiboItem: a share item for the Weibo sharer that can carry a position. Its title
// doubles as its text and status; the position is kept as the custom values "latitude" and
// "longitude", which the picture post sends as "lat" and "long" after the picture.
#pragma once

#include "share/services/PstShareItem.h"

struct PstSinaWeiboItem : PstShareItem {
    void setStatus(const QString& status) {
        title = status;
        text = status;
    }
    QString status() const { return title; }
    void setLat(const QString& lat) { setCustomValueForKey(lat, QStringLiteral("latitude")); }
    void setLon(const QString& lon) { setCustomValueForKey(lon, QStringLiteral("longitude")); }
    QString lat() const { return customValueForKey(QStringLiteral("latitude")); }
    QString lon() const { return customValueForKey(QStringLiteral("longitude")); }

    static PstSinaWeiboItem imageStatusLatitudeLongitude(const QImage& image, const QString& status,
                                                         const QString& latitude,
                                                         const QString& longitude) {
        PstSinaWeiboItem item = imageStatus(image, status);
        item.setLat(latitude);
        item.setLon(longitude);
        return item;
    }
    static PstSinaWeiboItem imageStatus(const QImage& image, const QString& status) {
        PstSinaWeiboItem item;
        item.shareType = PstShareType::Image;
        item.image = image;
        item.setStatus(status);
        return item;
    }
    static PstSinaWeiboItem statusLatitudeLongitude(const QString& status, const QString& latitude,
                                                    const QString& longitude) {
        PstSinaWeiboItem item;
        item.shareType = PstShareType::Text;
        item.setStatus(status);
        item.setLat(latitude);
        item.setLon(longitude);
        return item;
    }
};

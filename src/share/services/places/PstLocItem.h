// PstLocItem: one place of a nearby-place answer. A query fills no, name, address, location and
// iconURL; the rest is for the caller.
#pragma once

#include <QImage>
#include <QString>

struct PstLocItem {
    unsigned no = 0;
    QString name;
    QString address;
    double latitude = 0;
    double longitude = 0;
    QString keyword;
    float distance = 0;
    int distanceUnit = 0;
    QString category;
    QImage icon;
    QString iconURL;
};

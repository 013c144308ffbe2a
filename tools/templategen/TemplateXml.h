// Writes collage templates in the package's XML form: "modelTemplate" files with one polygon per
// cell (each edge a segment of two points) and "freeTemplate" files with one box and turn per
// cell. Numbers are written with two decimals and a "." whatever the locale.
#pragma once

#include <QByteArray>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <vector>

struct FreeBox {
    QRectF frame;
    double rotate = 0;  // radians
};

QByteArray modelTemplateXml(const QString& id, const std::vector<QPolygonF>& cells);
QByteArray freeTemplateXml(const QString& id, const std::vector<FreeBox>& cells);

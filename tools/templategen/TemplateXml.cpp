/*
 * Builds both template documents as plain text: a fixed header, the id and the cell count, then
 * one block per cell, and finally encodes the whole text as UTF-8. Every coordinate goes through
 * number so it reads the same way in every file. Model cells become closed outlines of
 * point-to-point segments. Free cells become a frame and a turn.
 */
#include "TemplateXml.h"

#include <QString>

namespace {

QString number(double value) {
    QString text = QString::number(value, 'f', 2);
    // Values that round to zero from below, such as -0.001, would print as "-0.00"; they are
    // written as "0.00" so a coordinate of zero never carries a sign.
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

QString point(const QPointF& p, const QString& indent) {
    return QStringLiteral("%1<point>\n%1  <x>%2</x>\n%1  <y>%3</y>\n%1</point>\n")
        .arg(indent, number(p.x()), number(p.y()));
}

}  // namespace

QByteArray modelTemplateXml(const QString& id, const std::vector<QPolygonF>& cells) {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<modelTemplate>\n");
    xml += QStringLiteral("  <id>%1</id>\n  <photos>%2</photos>\n  <cells>\n")
               .arg(id)
               .arg(cells.size());
    for (const QPolygonF& polygon : cells) {
        xml += QStringLiteral("    <cell>\n      <paths>\n");
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            const QPointF& from = polygon[i];
            // The modulo wraps the last vertex back to the first, so n points give n segments and
            // the outline closes; a triangle gives edges 0-1, 1-2 and 2-0.
            const QPointF& to = polygon[(i + 1) % polygon.size()];
            xml += QStringLiteral("        <segment>\n          <points>\n");
            xml += point(from, QStringLiteral("            "));
            xml += point(to, QStringLiteral("            "));
            xml += QStringLiteral("          </points>\n        </segment>\n");
        }
        xml += QStringLiteral("      </paths>\n    </cell>\n");
    }
    xml += QStringLiteral("  </cells>\n</modelTemplate>\n");
    return xml.toUtf8();
}

QByteArray freeTemplateXml(const QString& id, const std::vector<FreeBox>& cells) {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<freeTemplate>\n");
    xml += QStringLiteral("  <id>%1</id>\n  <photos>%2</photos>\n  <cells>\n")
               .arg(id)
               .arg(cells.size());
    for (const FreeBox& box : cells) {
        xml += QStringLiteral(
                   "    <cell>\n      <frame>\n        <originX>%1</originX>\n"
                   "        <originY>%2</originY>\n        <sizeWidth>%3</sizeWidth>\n"
                   "        <sizeHeight>%4</sizeHeight>\n      </frame>\n"
                   "      <rotate>%5</rotate>\n    </cell>\n")
                   .arg(number(box.frame.x()), number(box.frame.y()), number(box.frame.width()),
                        number(box.frame.height()), QString::number(box.rotate, 'f', 4));
    }
    xml += QStringLiteral("  </cells>\n</freeTemplate>\n");
    return xml.toUtf8();
}

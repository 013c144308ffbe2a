// Readable Qt values in GoogleTest failure messages.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <ostream>

// Quoted and converted to UTF-8, so an empty string shows as "".
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QPointF& point, std::ostream* out) {
    *out << '(' << point.x() << ", " << point.y() << ')';
}

// Origin, then size as width x height, e.g. (0, 0, 10 x 20).
inline void PrintTo(const QRectF& rect, std::ostream* out) {
    *out << '(' << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height()
         << ')';
}

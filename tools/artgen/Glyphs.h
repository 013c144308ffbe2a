// The icon glyphs of the theme, drawn as filled outlines on a 24 x 24 grid with one stroke
// weight, so icons of every size look like one family.
#pragma once

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>

class Glyphs {
public:
    static QStringList names();
    static bool has(const QString& name);
    // The glyph on its 24 x 24 grid; empty for an unknown name.
    static QPainterPath glyph(const QString& name);
    // The glyph scaled to fit the box (keeping its proportions) and centred in it.
    static QPainterPath fitted(const QString& name, const QRectF& box);
    // Text as an outline, scaled down when wider than the box, centred in it.
    static QPainterPath caption(const QString& text, const QFont& font, const QRectF& box);
};

// Kind "icon": a glyph alone (inlaid look) or on a rounded coloured tile, like the icons of
// settings rows and an application's own icon. Options: glyph=NAME (required),
// plate=none|tile, fill=#rrggbb (tile colour), ink=#rrggbb (glyph colour).
#pragma once

#include "ArtPainter.h"

class IconPainter : public ArtPainter {
public:
    QList<Option> options() const override;
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;
};

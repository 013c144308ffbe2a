// Kind "shadow": the soft drop shadow drawn outside a photo's right and bottom edges, in three
// pieces that join: side=right (a strip darkest along its left edge, fading in at its top),
// side=bottom (darkest along its top edge, fading in at its left) and side=corner (darkest at
// its top-left corner).
#pragma once

#include "ArtPainter.h"

class ShadowPainter : public ArtPainter {
public:
    QList<Option> options() const override;
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;
};

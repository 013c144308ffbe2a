// Kind "element": a built-in overlay picture of the make-up and wig tools, drawn on a clear
// ground so that it sits on a photo: shape=blush|wig|pupil|lash|brow|shadow (required),
// tint=#rrggbb (its colour), side=left|right (which eye or cheek; right is the mirror image).
#pragma once

#include "ArtPainter.h"

class ElementPainter : public ArtPainter {
public:
    QList<Option> options() const override;
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;
};

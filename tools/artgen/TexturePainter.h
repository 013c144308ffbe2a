// Kind "texture": a full-bleed surface for window and screen backgrounds.
// Options: texture=wood|paper|linen|leather (required), tint=#rrggbb, planks=N (wood),
// grain=vertical|horizontal (wood), vignette=0..1 (darker corners).
#pragma once

#include "ArtPainter.h"

class TexturePainter : public ArtPainter {
public:
    QList<Option> options() const override;
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;
};

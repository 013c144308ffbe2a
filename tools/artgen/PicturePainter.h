// Kind "picture": a stand-in photo for a tile (an empty album, a locked album): a full-bleed
// surface with a glyph in its middle. Options: glyph=NAME (required),
// surface=paper|leather (paper: engraved glyph; leather: a brass glyph).
#pragma once

#include "ArtPainter.h"

class PicturePainter : public ArtPainter {
public:
    QList<Option> options() const override;
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;
};

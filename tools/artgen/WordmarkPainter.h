// Kind "wordmark": a name set as a picture (a product's lettering), with a soft shadow.
// Options: caption="TEXT" (required), font=serif|sans, ink=#rrggbb.
#pragma once

#include "ArtPainter.h"

class WordmarkPainter : public ArtPainter {
public:
    QList<Option> options() const override;
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;
};

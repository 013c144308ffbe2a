// Kind "photoframe": the frame tool's whole frames, one picture laid over the whole photo with a
// clear middle. Normal frames are mouldings and mats; texture frames darken, burn or tint the
// photo's edges. part=icon draws the frame around a small sample picture for the tool's strip.
// Options: style=normal1..3|texture1..3 (required), part=whole|icon.
#pragma once

#include <QRectF>

#include "ArtPainter.h"

class PhotoFramePainter : public ArtPainter {
public:
    QList<Option> options() const override;
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;

    // The stand-in photo of the icons: sky, sun and hills filling `box`.
    static void sampleScene(QPainter& p, const QRectF& box);

private:
    static void paintFrame(QPainter& p, const QString& style, const QSizeF& size, quint32 seed);
};

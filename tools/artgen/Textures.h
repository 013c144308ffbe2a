// Natural surfaces drawn pixel by pixel from seeded noise: wood, paper, linen and leather.
// Each returns an opaque picture of size x scale pixels; the pattern is laid out in points,
// so the 1x and 2x pictures of one item show the same grain.
#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>

class Textures {
public:
    enum class Grain { Horizontal, Vertical, Rings };

    // Boards side by side (planks > 1 adds seams); rings are the end grain of a turned disc.
    static QImage wood(QSizeF size, qreal scale, quint32 seed, const QColor& tone, Grain grain,
                       int planks = 1);
    static QImage paper(QSizeF size, qreal scale, quint32 seed, const QColor& tone);
    static QImage linen(QSizeF size, qreal scale, quint32 seed, const QColor& tone);
    static QImage leather(QSizeF size, qreal scale, quint32 seed, const QColor& tone);
};

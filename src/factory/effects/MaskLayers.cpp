/*
 * Keeps made mask layers in one shared cache, calling `make` only when the key misses.
 */
#include "factory/effects/MaskLayers.h"

#include "factory/effects/MaskCache.h"

QImage keptMaskLayer(const QString& key, const std::function<QImage()>& make) {
    static MaskCache layers(kMaskLayerBytes);
    // A null image from find is treated as a miss.
    if (QImage kept = layers.find(key); !kept.isNull()) {
        return kept;
    }
    QImage layer = make();
    layers.insert(key, layer);
    return layer;
}

QString keyOf(const QImage& mask) {
    return QString::number(mask.cacheKey());
}

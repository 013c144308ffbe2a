// Package masks and overlays as the effects lay them over a canvas: stretched (and turned) to the
// canvas's size with smooth scaling. Making one costs more than the effect that uses it, so the
// last few are kept (kMaskLayerBytes in all, least recently used dropped first), keyed by the
// mask picture's identity and everything that places it.
//
// Layers are painted band by band on several cores, each band's painter clipped to its own rows:
// raster painting decides every pixel on its own, so the bands give the bytes one painter would.
// Safe on any thread.
#pragma once

#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>

#include "factory/effects/RowBands.h"

inline constexpr qsizetype kMaskLayerBytes = 64 * 1024 * 1024;

// The layer kept under `key`, or the one `make` gives (then kept). `key` must name everything
// the layer depends on; keyOf(mask) names the mask picture.
[[nodiscard]] QImage keptMaskLayer(const QString& key, const std::function<QImage()>& make);
[[nodiscard]] QString keyOf(const QImage& mask);

// Runs `paint` on `canvas` once per band of rows, each time with a fresh painter clipped to the
// band (in device pixels, before any transform). `costPerPixel` and `rowsPerBand` as for
// forEachPixelBand: a drawing that costs the painter work over its whole height in every band (a
// transformed picture) wants fewer, taller bands.
template <typename Paint>
void paintInBands(QImage& canvas, int costPerPixel, const Paint& paint, int rowsPerBand = 0) {
    uchar* const bits = canvas.bits();
    forEachPixelBand(
        canvas.height(), canvas.width(), costPerPixel,
        [&](int first, int end) {
            QImage view(bits, canvas.width(), canvas.height(), canvas.bytesPerLine(),
                        canvas.format());
            QPainter painter(&view);
            painter.setClipRect(QRect(0, first, canvas.width(), end - first));
            paint(painter, first, end);
        },
        rowsPerBand);
}

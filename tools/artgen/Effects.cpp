/*
 * Soft shadows, inner shadows and lit glyphs are made by drawing a shape into an 8-bit alpha mask
 * the size of the painter's device, blurring it, and painting it back in a single colour. Masks
 * are drawn through the painter's current transform, so a shape given in points lands on the
 * device pixels it would cover. Blur radii are multiplied by scaleOf, so a 2x picture gets a 2x
 * blur. glyph stacks these effects in order: an outer shadow first, then a gradient face, then an
 * inner shadow.
 */
#include "Effects.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The offset is applied after the painter's transform, so it is in the shape's own point units.
// Covered pixels become alpha 255 and the rest stay 0.
QImage alphaOf(const QPainter& p, const QPainterPath& shape, QPointF offset) {
    const QPaintDevice* device = p.device();
    QImage alpha(device->width(), device->height(), QImage::Format_Alpha8);
    alpha.fill(0);
    QPainter q(&alpha);
    q.setRenderHint(QPainter::Antialiasing);
    q.setTransform(p.transform());
    q.translate(offset);
    q.fillPath(shape, Qt::black);
    return alpha;
}

// Paints the alpha picture in one colour, in device pixels.
void drawAlpha(QPainter& p, const QImage& alpha, const QColor& colour) {
    // Builds a premultiplied image: each channel is scaled by a/255. Example: mask 128 with colour
    // alpha 70 gives a = 128*70/255 = 35, and a red of 255 becomes 35.
    QImage tinted(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    const int a0 = colour.alpha();
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* src = alpha.constScanLine(y);
        auto* dst = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < alpha.width(); ++x) {
            const int a = src[x] * a0 / 255;
            dst[x] =
                qRgba(colour.red() * a / 255, colour.green() * a / 255, colour.blue() * a / 255, a);
        }
    }
    p.save();
    // The mask is already in device pixels, so the transform is cleared to put image pixel (0,0)
    // on device pixel (0,0). save/restore puts the transform back afterwards.
    p.resetTransform();
    p.drawImage(0, 0, tinted);
    p.restore();
}

// One running-sum box blur of width 2r+1, with out-of-range reads clamped to the end values. line
// and scratch must be the same non-empty size; after the swap, scratch holds the old data.
// Example: r=1 on [0,0,255] gives [0,85,170].
void boxPass(std::vector<int>& line, std::vector<int>& scratch, int r) {
    const int n = static_cast<int>(line.size());
    const int window = 2 * r + 1;
    long sum = 0;
    for (int i = -r; i <= r; ++i) {
        sum += line[std::clamp(i, 0, n - 1)];
    }
    for (int i = 0; i < n; ++i) {
        scratch[i] = static_cast<int>(sum / window);
        // Slides the window one step: adds the element r+1 ahead and drops the element i-r, both
        // clamped to the ends.
        sum += line[std::min(i + r + 1, n - 1)] - line[std::max(i - r, 0)];
    }
    line.swap(scratch);
}

}  // namespace

qreal Effects::scaleOf(const QPainter& p) {
    // The square root of the area scale. A uniform 2x scale has determinant 4, which gives 2, and
    // rotation leaves the result unchanged.
    return std::sqrt(std::abs(p.transform().determinant()));
}

void Effects::blurAlpha(QImage& alpha, qreal radius) {
    // Three box passes approximate a Gaussian whose sigma is about the radius.
    const int r = std::max(1, static_cast<int>(std::lround(radius * 0.85)));
    const int w = alpha.width();
    const int h = alpha.height();
    std::vector<int> line;
    std::vector<int> scratch;
    line.resize(w);
    scratch.resize(w);
    for (int y = 0; y < h; ++y) {
        uchar* row = alpha.scanLine(y);
        for (int x = 0; x < w; ++x) {
            line[x] = row[x];
        }
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(line, scratch, r);
        }
        for (int x = 0; x < w; ++x) {
            row[x] = static_cast<uchar>(line[x]);
        }
    }
    // The vectors are reused at the height for the column passes, which run on the already
    // row-blurred mask.
    line.assign(h, 0);
    scratch.assign(h, 0);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            line[y] = alpha.scanLine(y)[x];
        }
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(line, scratch, r);
        }
        for (int y = 0; y < h; ++y) {
            alpha.scanLine(y)[x] = static_cast<uchar>(line[y]);
        }
    }
}

void Effects::shadow(QPainter& p, const QPainterPath& shape, QPointF offset, qreal blur,
                     const QColor& colour) {
    QImage alpha = alphaOf(p, shape, offset);
    if (blur > 0) {
        blurAlpha(alpha, blur * scaleOf(p));
    }
    drawAlpha(p, alpha, colour);
}

void Effects::innerShadow(QPainter& p, const QPainterPath& shape, QPointF offset, qreal blur,
                          const QColor& colour) {
    // Everything outside the shifted shape, blurred, then kept only inside the shape.
    QImage outside = alphaOf(p, shape, offset);
    // Pixels outside the shifted shape now hold 255, so blurring lets that darkness bleed in
    // across the rim.
    outside.invertPixels(QImage::InvertRgba);  // Alpha8 keeps its only channel in alpha
    if (blur > 0) {
        blurAlpha(outside, blur * scaleOf(p));
    }
    const QImage inside = alphaOf(p, shape, {});
    for (int y = 0; y < outside.height(); ++y) {
        uchar* o = outside.scanLine(y);
        const uchar* i = inside.constScanLine(y);
        for (int x = 0; x < outside.width(); ++x) {
            // Multiplies by the unshifted mask so that only the part inside the shape remains.
            // Example: 200 outside, 255 inside gives 200, and 0 inside gives 0.
            o[x] = static_cast<uchar>(o[x] * i[x] / 255);
        }
    }
    drawAlpha(p, outside, colour);
}

void Effects::fillWithImage(QPainter& p, const QPainterPath& shape, const QImage& image,
                            const QRectF& target, qreal opacity) {
    p.save();
    // IntersectClip keeps any clip the caller already set. The opacity is multiplied into the
    // current opacity instead of replacing it.
    p.setClipPath(shape, Qt::IntersectClip);
    p.setOpacity(p.opacity() * opacity);
    p.drawImage(target, image);
    p.restore();
}

void Effects::glyph(QPainter& p, const QPainterPath& shape, const QColor& ink, bool sunk) {
    const QRectF box = shape.boundingRect();
    // Effect sizes follow the glyph's smaller side with a floor of 0.6. Example: a 56x40 box gives
    // 40/28 ≈ 1.43.
    const qreal unit = std::max<qreal>(0.6, std::min(box.width(), box.height()) / 28.0);
    QColor face = ink;
    if (sunk) {
        // Pressed into the surface: a light lip below, a dark lip above, a dimmer face.
        shadow(p, shape, {0, 0.9 * unit}, 0.5 * unit, QColor(255, 255, 255, 70));
        face = ink.darker(118);
    } else {
        shadow(p, shape, {0, 1.1 * unit}, 1.1 * unit, QColor(20, 10, 4, 150));
    }
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, face.lighter(108));
    gradient.setColorAt(1, face.darker(112));
    p.fillPath(shape, gradient);
    if (sunk) {
        innerShadow(p, shape, {0, 1.0 * unit}, 0.8 * unit, QColor(30, 16, 6, 150));
    } else {
        innerShadow(p, shape, {0, -0.7 * unit}, 0.5 * unit, QColor(60, 36, 16, 70));
    }
}

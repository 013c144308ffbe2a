#include "factory/effects/MaskEffects.h"

#include "factory/effects/BlendModes.h"
#include "factory/effects/EffectImages.h"
#include "factory/effects/MaskLayers.h"
#include "factory/effects/PixelEffects.h"
#include "factory/effects/PixelTables.h"
#include "factory/effects/RowBands.h"
#include "platform/core/Log.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// The canvas size: the image's whole-point size, each side truncated.
QSize workSizeOf(const QImage& image) {
    const QSizeF size = image.deviceIndependentSize();
    return {int(size.width()), int(size.height())};
}

// The photo's rectangle in the centred frame: its own pixel size, centred.
QRectF photoRect(const QImage& image) {
    return {-image.width() / 2.0, -image.height() / 2.0, qreal(image.width()),
            qreal(image.height())};
}

QRectF canvasRect(QSize size) {
    return {-size.width() / 2.0, -size.height() / 2.0, qreal(size.width()), qreal(size.height())};
}

// A painter on `canvas` with the origin moved to its centre.
void centre(QPainter& painter, QSize size) {
    painter.translate(size.width() / 2.0, size.height() / 2.0);
}

QImage transparentCanvas(QSize size) {
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

// An RGB canvas with the photo drawn centred on `background`.
QImage canvasWithPhoto(const QImage& image, QSize size, Qt::GlobalColor background) {
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(background);
    QPainter painter(&canvas);
    centre(painter, size);
    painter.drawImage(photoRect(image), image);
    return canvas;
}

// Qt's own grey conversion of `argb` (some rows of a picture) into the grey rows from `grey` on.
// Each pixel's grey depends on that pixel alone, so bands give the bytes one whole-picture
// conversion gives. The rows are read as plain sRGB, as a freshly drawn canvas is.
void greyInto(const QImage& argb, uchar* grey, qsizetype greyStride) {
    const QImage converted = argb.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < converted.height(); ++y) {
        std::memcpy(grey + y * greyStride, converted.constScanLine(y),
                    static_cast<size_t>(converted.width()));
    }
}

// What Qt's grey conversion gives for each opaque grey pixel (v, v, v): 256 pixels converted once.
const std::array<uchar, 256>& greyOfGrey() {
    static const auto table = [] {
        QImage ramp(256, 1, QImage::Format_ARGB32_Premultiplied);
        for (int v = 0; v < 256; ++v) {
            ramp.setPixel(v, 0, qRgb(v, v, v));
        }
        const QImage converted = ramp.convertToFormat(QImage::Format_Grayscale8);
        std::array<uchar, 256> values{};
        std::memcpy(values.data(), converted.constScanLine(0), values.size());
        return values;
    }();
    return table;
}

// greyInto for rows of opaque grey pixels, through the table; a row holding any other pixel goes
// through the conversion itself.
void greyOfGreyInto(const QImage& argb, uchar* grey, qsizetype greyStride) {
    const std::array<uchar, 256>& table = greyOfGrey();
    const int width = argb.width();
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* out = grey + y * greyStride;
        bool allGrey = true;
        for (int x = 0; x < width; ++x) {
            const QRgb p = in[x];
            const QRgb blue = p & 0xffu;
            allGrey &= p == (0xff000000u | blue * 0x010101u);
            out[x] = table[blue];
        }
        if (!allGrey) {
            const QImage row(argb.constScanLine(y), width, 1, argb.bytesPerLine(), argb.format());
            greyInto(row, out, greyStride);
        }
    }
}

constexpr int kGreyCost = 8;  // the colour-managed grey conversion against one composition

QImage toGrey(const QImage& argb) {
    QImage grey = newEffectImage(argb.size(), QImage::Format_Grayscale8);
    if (grey.isNull()) {
        return {};
    }
    uchar* const bits = grey.bits();
    forEachPixelBand(argb.height(), argb.width(), kGreyCost, [&](int first, int end) {
        greyInto(constRowsOf(argb, first, end), bits + qsizetype(first) * grey.bytesPerLine(),
                 grey.bytesPerLine());
    });
    return grey;
}

// The photo drawn centred on black. An opaque photo of the canvas's own size covers it exactly
// with its own 0xffRRGGBB words, so those are read in place instead.
QImage photoOnBlack(const QImage& image, QSize size) {
    if (image.devicePixelRatio() == 1 && image.size() == size &&
        image.format() == QImage::Format_RGB32) {
        return premultipliedWorkImage(image);
    }
    return canvasWithPhoto(image, size, Qt::black);
}

// The photo drawn centred into a transparent canvas, read only. A premultiplied or opaque photo of
// the canvas's own size is already what that drawing gives, so it is read in place.
QImage photoOnTransparent(const QImage& image, QSize size) {
    if (image.devicePixelRatio() == 1 && image.size() == size) {
        if (image.format() == QImage::Format_RGB32) {
            return premultipliedWorkImage(image);
        }
        if (image.format() == QImage::Format_ARGB32_Premultiplied) {
            return image;
        }
    }
    return canvasWithPhoto(image, size, Qt::transparent);
}

// What a grey canvas holds after the photo is drawn into it: black underneath, one grey channel.
QImage greyCanvasWithPhoto(const QImage& image, QSize size) {
    return toGrey(photoOnBlack(image, size));
}

// A scratch picture of one band for the calling thread, kept between calls.
QImage scratchBand(int which, int width, int rows) {
    thread_local std::array<std::vector<quint32>, 2> memory;
    std::vector<quint32>& words = memory[std::size_t(which)];
    words.resize(std::size_t(width) * std::size_t(rows));
    return QImage(reinterpret_cast<uchar*>(words.data()), width, rows, width * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

void copyRows(const QImage& from, int first, QImage& to) {
    for (int y = 0; y < to.height(); ++y) {
        std::memcpy(to.scanLine(y), from.constScanLine(first + y), std::size_t(to.width()) * 4);
    }
}

void fillRows(QImage& band, quint32 word) {
    const int width = band.width();
    for (int y = 0; y < band.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(band.scanLine(y));
        std::fill(row, row + width, word);
    }
}

void drawOver(QImage& band, const QImage& layer, QPainter::CompositionMode mode) {
    QPainter painter(&band);
    painter.setCompositionMode(mode);
    painter.drawImage(0, 0, layer);
}

// The clip coverage of `mask` placed at `maskRect` of the centred frame of a `size` canvas: the
// mask's lightness as alpha, nothing outside its rectangle. Kept as Alpha8; drawn, it acts as the
// premultiplied canvas it was painted into (alpha only).
QImage coverageLayer(const QImage& mask, QSize size, const QRectF& maskRect) {
    const QString key = QStringLiteral("coverage/%1/%2x%3/%4,%5,%6,%7")
                            .arg(keyOf(mask))
                            .arg(size.width())
                            .arg(size.height())
                            .arg(maskRect.x())
                            .arg(maskRect.y())
                            .arg(maskRect.width())
                            .arg(maskRect.height());
    return keptMaskLayer(key, [&] {
        QImage coverage = mask.convertToFormat(QImage::Format_Grayscale8);
        coverage.reinterpretAsFormat(QImage::Format_Alpha8);
        QImage held = transparentCanvas(size);
        paintInBands(held, 8, [&](QPainter& placer, int, int) {
            placer.setRenderHint(QPainter::SmoothPixmapTransform);
            centre(placer, size);
            placer.drawImage(maskRect, coverage);
        });
        return held.convertToFormat(QImage::Format_Alpha8);
    });
}

// Lays `content` (rows of a canvas-sized layer, in a scratch band) onto `canvas`'s band through
// the coverage band: the mask's lightness lets it through, nothing passes outside its rectangle.
void drawThroughCoverage(QImage& canvasBand, QImage& contentBand, const QImage& coverageBand) {
    drawOver(contentBand, coverageBand, QPainter::CompositionMode_DestinationIn);
    drawOver(canvasBand, contentBand, QPainter::CompositionMode_SourceOver);
}

// The mask stretched over `target` of the centred frame of a `size` canvas after turning the
// frame by `quarterTurns` x 90 degrees counter-clockwise, as colour burn would lay it: the same
// smooth drawing into a transparent canvas, whose pixels the burn then takes one for one.
enum class MaskTone { AsItIs, Grey };

QImage burnLayer(const QImage& mask, QSize size, const QRectF& target, int quarterTurns,
                 MaskTone tone = MaskTone::AsItIs) {
    const QString key = QStringLiteral("burn/%1/%2x%3/%4/%5")
                            .arg(keyOf(mask))
                            .arg(size.width())
                            .arg(size.height())
                            .arg(quarterTurns)
                            .arg(tone == MaskTone::Grey ? 'g' : 'c');
    return keptMaskLayer(key, [&] {
        // A grey canvas burns in grey: the mask loses its colour first.
        const QImage source =
            tone == MaskTone::Grey ? mask.convertToFormat(QImage::Format_Grayscale8) : mask;
        QImage layer = transparentCanvas(size);
        paintInBands(layer, 8, [&](QPainter& painter, int, int) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            centre(painter, size);
            painter.rotate(-90.0 * quarterTurns);  // Qt's y points down: negative turns
            painter.drawImage(target, source);
        });
        return layer;
    });
}

// Burns the layer's rows from `first` on into the band's rows, as colour burn draws them.
void burnRows(QImage& band, const QImage& layer, int first) {
    for (int y = 0; y < band.height(); ++y) {
        colorBurnRow(reinterpret_cast<QRgb*>(band.scanLine(y)),
                     reinterpret_cast<const QRgb*>(layer.constScanLine(first + y)), band.width());
    }
}

// A new canvas: each band's rows made by `fillBand` (from the photo), then the burn layer burned
// in with colour burn.
template <typename FillBand>
QImage burnedCanvas(QSize size, const QImage& layer, const FillBand& fillBand) {
    QImage canvas = newEffectImage(size, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) {
        return {};
    }
    uchar* const bits = canvas.bits();
    forEachPixelBand(size.height(), size.width(), 2, [&](int first, int end) {
        QImage band = rowsOf(bits, canvas, first, end);
        fillBand(band, first);
        burnRows(band, layer, first);
    });
    return canvas;
}

QString maskName(const QString& stem, bool small, const char* extension = ".jpg") {
    return QStringLiteral("effect_mask/Quivra_") + stem +
           (small ? QStringLiteral("_s") : QString()) + QLatin1String(extension);
}

bool isSmall(QSize workSize) {
    return workSize.width() <= kSmallMaskMaxSide && workSize.height() <= kSmallMaskMaxSide;
}

bool refuse(const char* function, const QString& why) {
    platform::log(QStringLiteral("%1: %2").arg(QLatin1String(function), why));
    return true;
}

// True (logged) when the function cannot work: no picture, or no mask where one is needed.
bool refused(const char* function, const QImage& image, const QImage* mask = nullptr) {
    if (image.isNull() || workSizeOf(image).isEmpty()) {
        return refuse(function, QStringLiteral("no picture to work on"));
    }
    if (mask != nullptr && mask->isNull()) {
        return refuse(function, QStringLiteral("the mask picture is missing"));
    }
    return false;
}

}  // namespace

QString vintageMaskName(int variant, QSize workSize) {
    if (variant < 1 || variant > 6) {
        return {};
    }
    return maskName(
        variant == 6 ? QStringLiteral("vintage_ancient") : QStringLiteral("vintage_default"),
        isSmall(workSize));
}

QString vignetteMaskName(int variant, QSize workSize) {
    static const std::array<const char*, 5> shapes{"big_circle", "mid_circle", "small_circle",
                                                   "big_square", "mid_square"};
    if (variant < 1 || variant > 10) {
        return {};
    }
    const QString tone = variant <= 5 ? QStringLiteral("black_") : QStringLiteral("white_");
    return maskName(
        QStringLiteral("vignette_") + tone + QLatin1String(shapes[std::size_t((variant - 1) % 5)]),
        isSmall(workSize));
}

QString colorsMaskName(int variant, QSize workSize) {
    static const std::array<const char*, 4> stems{"colors_rainbow", "colors_rainbows",
                                                  "colors_explosion", "colors_sunlight"};
    if (variant < 1 || variant > 4) {
        return {};
    }
    return maskName(QLatin1String(stems[std::size_t(variant - 1)]), isSmall(workSize));
}

QString oldTVMaskName(QSize workSize) {
    return maskName(QStringLiteral("vintage_oldtv"), workSize.width() <= kSmallMaskMaxSide);
}

QImage getVintage(const QImage& image, int variant, const QImage& mask) {
    if (refused("getVintage", image, &mask)) {
        return {};
    }
    if (variant < 1 || variant > 6) {
        refuse("getVintage", QStringLiteral("unknown variant %1").arg(variant));
        return {};
    }
    const QSize size = workSizeOf(image);
    if (variant == 5) {
        // A grey canvas burns in grey: the photo is greyed, burned with the grey mask as an RGB
        // canvas, and greyed again.
        const QImage photo = photoOnBlack(image, size);
        const QImage layer = burnLayer(mask, size, canvasRect(size), 0, MaskTone::Grey);
        QImage grey = newEffectImage(size, QImage::Format_Grayscale8);
        if (grey.isNull()) {
            return {};
        }
        uchar* const bits = grey.bits();
        forEachPixelBand(size.height(), size.width(), kGreyCost + 2, [&](int first, int end) {
            // Converted from a named image: a temporary one could be converted in place, in
            // memory that is the photo's.
            const QImage rows = constRowsOf(photo, first, end);
            QImage canvas = rows.convertToFormat(QImage::Format_Grayscale8)
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            burnRows(canvas, layer, first);
            greyOfGreyInto(canvas, bits + qsizetype(first) * grey.bytesPerLine(),
                           grey.bytesPerLine());
        });
        return grey;
    }
    const QImage photo = photoOnTransparent(image, size);
    const QImage layer = burnLayer(mask, size, canvasRect(size), 0);
    if (variant >= 2 && variant <= 4) {
        // The channel step works on the premultiplied A, R, G, B bytes, alpha kept.
        const ChannelTable& raised = vintageRaisedTable();
        const ChannelTable& lowered = vintageLoweredTable();
        const ChannelTable& red = variant == 2 ? raised : lowered;
        const ChannelTable& green = variant == 3 ? raised : lowered;
        const ChannelTable& blue = variant == 4 ? raised : lowered;
        return burnedCanvas(size, layer, [&](QImage& band, int first) {
            const int width = band.width();
            for (int y = 0; y < band.height(); ++y) {
                const auto* in = reinterpret_cast<const quint32*>(photo.constScanLine(first + y));
                auto* out = reinterpret_cast<quint32*>(band.scanLine(y));
                for (int x = 0; x < width; ++x) {
                    const quint32 p = in[x];
                    out[x] = (p & 0xff000000u) | (quint32(red[(p >> 16) & 0xff]) << 16) |
                             (quint32(green[(p >> 8) & 0xff]) << 8) | quint32(blue[p & 0xff]);
                }
            }
        });
    }
    return burnedCanvas(size, layer,
                        [&](QImage& band, int first) { copyRows(photo, first, band); });
}

QImage getVignette(const QImage& image, int variant, const QImage& mask) {
    if (refused("getVignette", image, &mask)) {
        return {};
    }
    if (variant < 1 || variant > 10) {
        refuse("getVignette", QStringLiteral("unknown variant %1").arg(variant));
        return {};
    }
    const QSize size = workSizeOf(image);
    const QImage photo = photoOnTransparent(image, size);
    const QImage coverage = coverageLayer(mask, size, photoRect(image));
    QImage canvas = newEffectImage(size, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) {
        return {};
    }
    uchar* const bits = canvas.bits();
    const bool black = variant <= 5;
    forEachPixelBand(size.height(), size.width(), 3, [&](int first, int end) {
        QImage band = rowsOf(bits, canvas, first, end);
        QImage content = scratchBand(0, size.width(), end - first);
        // Black vignettes: the photo through the mask onto black. White ones: white through the
        // mask onto the photo.
        if (black) {
            fillRows(band, 0xff000000u);
            copyRows(photo, first, content);
        } else {
            copyRows(photo, first, band);
            fillRows(content, 0xffffffffu);
        }
        drawThroughCoverage(band, content, constRowsOf(coverage, first, end));
    });
    return canvas;
}

QImage getColorsWithMask(const QImage& image, const QImage& mask) {
    if (refused("getColorsWithMask", image, &mask)) {
        return {};
    }
    const QSize size = workSizeOf(image);
    const QImage photo = photoOnTransparent(image, size);
    const bool portrait = size.width() < size.height();
    const QImage layer = portrait ? burnLayer(mask, size, canvasRect(size.transposed()), 1)
                                  : burnLayer(mask, size, canvasRect(size), 0);
    return burnedCanvas(size, layer,
                        [&](QImage& band, int first) { copyRows(photo, first, band); });
}

QImage getOldTVImage(const QImage& image, const QImage& mask) {
    if (refused("getOldTVImage", image, &mask)) {
        return {};
    }
    const QSize size = workSizeOf(image);
    const QImage photo = photoOnTransparent(image, size);
    const QImage coverage = coverageLayer(mask, size, canvasRect(size));
    QImage grey = newEffectImage(size, QImage::Format_Grayscale8);
    if (grey.isNull()) {
        return {};
    }
    uchar* const bits = grey.bits();
    forEachPixelBand(size.height(), size.width(), kGreyCost + 3, [&](int first, int end) {
        QImage band = scratchBand(0, size.width(), end - first);
        QImage content = scratchBand(1, size.width(), end - first);
        fillRows(band, 0xff000000u);
        copyRows(photo, first, content);
        drawThroughCoverage(band, content, constRowsOf(coverage, first, end));
        greyInto(band, bits + qsizetype(first) * grey.bytesPerLine(), grey.bytesPerLine());
    });
    return grey;
}

// The 16 offset copies of "Blur" at 10 % source-atop, drawn by one painter. The band-wise form
// below gives the same bytes except for a single-pixel photo, which the painter fills as a colour.
void drawBlurCopies(QPainter& painter, const QImage& image, QSize size) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    centre(painter, size);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.setOpacity(0.1);
    const float unit = float(image.width()) * 16.0f / 640.0f;
    const float outer = unit / 2.0f;
    const float step = unit / 4.0f;
    const QRectF photo = photoRect(image);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            painter.drawImage(photo.translated(-outer + j * step, outer - i * step), image);
        }
    }
}

QImage getBlurImage(const QImage& image) {
    if (refused("getBlurImage", image)) {
        return {};
    }
    const QSize size = workSizeOf(image);
    if (image.size() == QSize(1, 1)) {
        QImage canvas = canvasWithPhoto(image, size, Qt::transparent);
        QPainter painter(&canvas);
        drawBlurCopies(painter, image, size);
        return canvas;
    }
    const QImage photo = photoOnTransparent(image, size);
    QImage canvas = newEffectImage(size, QImage::Format_ARGB32_Premultiplied);
    QImage copy = newEffectImage(size, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull() || copy.isNull()) {
        return {};
    }
    // Each copy is laid at 10 % source-atop. The painter draws it (smoothly, at its fractional
    // offset) into a layer of untouched pixels, and the layer is laid on the canvas here with the
    // painter's rounding: its own source-atop at a constant alpha runs one pixel at a time.
    constexpr QRgb kUntouched = 0x00ffffffu;  // alpha 0 with colour: no drawing yields it
    // Opacity 0.1 as the painter applies it: int(0.1 x 256) = 25, at full coverage (25 x 255) >> 8.
    constexpr int kTenPercent = (25 * 255) >> 8;
    const float unit = float(image.width()) * 16.0f / 640.0f;
    const float outer = unit / 2.0f;
    const float step = unit / 4.0f;
    const QRectF photoArea = photoRect(image);
    uchar* const canvasBits = canvas.bits();
    uchar* const copyBits = copy.bits();
    paintInBands(copy, 16, [&](QPainter& painter, int first, int end) {
        QImage band = rowsOf(canvasBits, canvas, first, end);
        copyRows(photo, first, band);
        QImage layer = rowsOf(copyBits, copy, first, end);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        centre(painter, size);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                fillRows(layer, kUntouched);
                // The row offset counts upwards in the picture, so it is subtracted on screen.
                painter.drawImage(photoArea.translated(-outer + j * step, outer - i * step), image);
                for (int y = 0; y < band.height(); ++y) {
                    sourceAtopRow(reinterpret_cast<QRgb*>(band.scanLine(y)),
                                  reinterpret_cast<const QRgb*>(layer.constScanLine(y)),
                                  size.width(), kTenPercent, kUntouched);
                }
            }
        }
    });
    return canvas;
}

QImage blackAndWhiteImage(const QImage& image) {
    if (refused("blackAndWhiteImage", image)) {
        return {};
    }
    return greyCanvasWithPhoto(image, workSizeOf(image));
}

// The tone-curve effects with their overlays, and the vintage channel tables.
#include "factory/effects/PixelEffects.h"
#include "factory/effects/PixelTables.h"
#include "factory/effects/ToneCurves.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <vector>

#include "factory/effects/EffectImages.h"
#include "factory/effects/MaskLayers.h"
#include "factory/effects/RowBands.h"

namespace {

// makeToneCurve already clamps every entry to 0..255, so the mask keeps each value unchanged;
// table entry i is the curve's output for channel value i.
ChannelTable fromCurve(const ToneCurve& curve) {
    // The stored byte is the entry's low eight bits.
    return makeChannelTable(
        [&](int i) { return static_cast<std::uint8_t>(curve[static_cast<size_t>(i)] & 0xff); });
}

struct CurveTables {
    ChannelTable red, green, blue;
};

CurveTables curveTables(const ToneCurve& red, const ToneCurve& green, const ToneCurve& blue) {
    return {fromCurve(red), fromCurve(green), fromCurve(blue)};
}

// The curve set of a `filter` variant; nullptr for a variant without one.
const CurveTables* curveSet(int variant) {
    // These are function-local statics, so the first call builds all six sets whatever its
    // variant, and every later call shares them.
    static const CurveTables lomo = curveTables(rCurve_1, gCurve_1, bCurve_1);
    static const CurveTables oldPhoto = curveTables(rCurve_6, gCurve_6, bCurve_6);
    static const CurveTables magicHour = curveTables(rCurve_7, gCurve_7, bCurve_7);
    static const CurveTables crossProcess = curveTables(rCurve_8, gCurve_8, bCurve_8);
    static const CurveTables vibrant = curveTables(rCurve_9, gCurve_9, bCurve_9);
    static const CurveTables groovy = curveTables(rCurve_10, gCurve_10, bCurve_10);
    switch (variant) {
        case 1:
            return &lomo;
        case 2:
            return &oldPhoto;
        case 3:
            return &magicHour;
        case 4:
            return &crossProcess;
        case 5:
            return &vibrant;
        case 7:
            return &groovy;
        default:
            // Variants 0 and 6 and any number outside 1..7 have no curves, so filter returns a
            // null image for them.
            return nullptr;
    }
}

// i x factor in single precision, truncated and clamped.
ChannelTable scaledTable(float factor) {
    // Example: at 1.2, input 200 gives 240 and input 250 gives 300, clamped to 255; at 0.9, input
    // 255 gives 229.5, truncated to 229.
    return makeChannelTable(
        [factor](int i) { return clampToByte(static_cast<int>(static_cast<float>(i) * factor)); });
}

const ChannelTable& raised() {
    static const ChannelTable table = scaledTable(1.2f);
    return table;
}

const ChannelTable& lowered() {
    static const ChannelTable table = scaledTable(0.9f);
    return table;
}

}  // namespace

const ChannelTable& vintageRaisedTable() {
    return raised();
}

const ChannelTable& vintageLoweredTable() {
    return lowered();
}

// The three vintage tints differ only in which channel gets the raised table; the other two
// channels get the lowered one.
void vintageRedImage(unsigned char* buffer, int width, int height) {
    applyChannelTablesToBuffer(buffer, width, height, raised(), lowered(), lowered());
}

void vintageGreenImage(unsigned char* buffer, int width, int height) {
    applyChannelTablesToBuffer(buffer, width, height, lowered(), raised(), lowered());
}

void vintageBlueImage(unsigned char* buffer, int width, int height) {
    applyChannelTablesToBuffer(buffer, width, height, lowered(), lowered(), raised());
}

// Only variants 1 to 3 have an overlay. A width of 200 or less picks the small asset, and every
// other variant gives an empty name.
QString filterOverlayName(int variant, int width) {
    const bool small = width <= 200;
    switch (variant) {
        case 1:
            return small ? QStringLiteral("effect_mask/Quivra_lomo_cover_s.png")
                         : QStringLiteral("effect_mask/Quivra_lomo_cover.png");
        case 2:
            return small ? QStringLiteral("effect_mask/Quivra_vignette_s.png")
                         : QStringLiteral("effect_mask/Quivra_vignette.png");
        case 3:
            return small ? QStringLiteral("effect_mask/Quivra_magichour_s.png")
                         : QStringLiteral("effect_mask/Quivra_magichour.png");
        default:
            return {};
    }
}

namespace {

// Rows [first, first + band's height) of `source` through the three tables into `band`.
void curveRows(const QImage& source, int first, const CurveTables& tables, QImage& band) {
    const int width = band.width();
    for (int y = 0; y < band.height(); ++y) {
        // The band's row 0 is row `first` of the source, so the source is read at an offset while
        // the band is written from zero.
        const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(first + y));
        auto* out = reinterpret_cast<quint32*>(band.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            // Alpha is copied as it is and each colour byte goes through its own table. On
            // premultiplied input the tables therefore act on premultiplied values.
            out[x] = (p & 0xff000000u) | (quint32(tables.red[(p >> 16) & 0xff]) << 16) |
                     (quint32(tables.green[(p >> 8) & 0xff]) << 8) | quint32(tables.blue[p & 0xff]);
        }
    }
}

// The overlay stretched smoothly over a `size` canvas, drawn into a transparent one: what normal
// blending then lays over the picture pixel for pixel.
QImage overlayLayer(const QImage& overlay, QSize size) {
    // The key combines the overlay's identity with the target size, so the same overlay at another
    // size gets a layer of its own.
    const QString key =
        QStringLiteral("overlay/%1/%2x%3").arg(keyOf(overlay)).arg(size.width()).arg(size.height());
    return keptMaskLayer(key, [&] {
        QImage layer(size, QImage::Format_ARGB32_Premultiplied);
        // The layer starts transparent so that, once drawn over the picture, only the overlay's
        // own coverage shows.
        layer.fill(Qt::transparent);
        paintInBands(layer, 8, [&](QPainter& painter, int, int) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRect(QPoint(0, 0), size), overlay);
        });
        return layer;
    });
}

void drawOver(QImage& band, const QImage& layer) {
    // The painter's default source-over mode lets the layer's premultiplied alpha decide how much
    // of the band shows through.
    QPainter painter(&band);
    painter.drawImage(0, 0, layer);
}

// A scratch picture of one band for the calling thread, kept between calls.
QImage scratchBand(int width, int rows) {
    // Each thread reuses its own buffer across calls, and resize never gives up capacity. The
    // returned QImage borrows this memory, so it stays valid only until the same thread calls
    // scratchBand again.
    thread_local std::vector<quint32> words;
    words.resize(std::size_t(width) * std::size_t(rows));
    return QImage(reinterpret_cast<uchar*>(words.data()), width, rows, width * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

// createImageWithMask over a picture of `size` whose rows `fillBand` makes: black, the picture
// drawn over it, the overlay over that.
template <typename FillBand>
QImage onBlackWithOverlay(QSize size, const QImage& overlay, const FillBand& fillBand) {
    QImage canvas = newEffectImage(size, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) {
        return {};
    }
    const QImage layer = overlay.isNull() ? QImage() : overlayLayer(overlay, size);
    uchar* const bits = canvas.bits();
    // The weight of 3, against kCurvesCost's 1, marks this pass as heavier than a bare curve pass.
    forEachPixelBand(size.height(), size.width(), 3, [&](int first, int end) {
        QImage band = rowsOf(bits, canvas, first, end);
        for (int y = 0; y < band.height(); ++y) {
            auto* row = reinterpret_cast<quint32*>(band.scanLine(y));
            // Opaque black goes under the picture, so its transparent parts end up black rather
            // than transparent.
            std::fill(row, row + band.width(), 0xff000000u);
        }
        // The picture is first made in the scratch band and then composited, so that its alpha
        // blends with the black instead of replacing it.
        QImage picture = scratchBand(size.width(), end - first);
        fillBand(picture, first);
        drawOver(band, picture);
        if (!layer.isNull()) {
            // constRowsOf supplies the layer's rows [first, end), which line up with this band of
            // the canvas.
            drawOver(band, constRowsOf(layer, first, end));
        }
    });
    return canvas;
}

}  // namespace

// The curves alone: one table look-up per channel.
constexpr int kCurvesCost = 1;

// Variants 4, 5 and 7 apply curves only and ignore `overlay`. Variants 1 to 3 put the curved
// picture on black and lay the overlay, when there is one, on top.
QImage filter(const QImage& image, int variant, const QImage& overlay) {
    const CurveTables* tables = curveSet(variant);
    if (tables == nullptr) {
        return {};
    }
    const QImage source = premultipliedWorkImage(image);
    if (source.isNull()) {
        return {};
    }
    const QSize size = source.size();
    if (variant > 3) {
        QImage curved = newEffectImage(size, QImage::Format_ARGB32_Premultiplied);
        if (curved.isNull()) {
            return {};
        }
        uchar* const bits = curved.bits();
        forEachPixelBand(size.height(), size.width(), kCurvesCost, [&](int first, int end) {
            QImage band = rowsOf(bits, curved, first, end);
            curveRows(source, first, *tables, band);
        });
        return curved;
    }
    return onBlackWithOverlay(
        size, overlay, [&](QImage& band, int first) { curveRows(source, first, *tables, band); });
}

// When the picture maps one to one onto the canvas, rows are copied band by band. Otherwise a
// single painter scales the picture and the overlay over the whole canvas with smooth filtering.
QImage createImageWithMask(const QImage& image, const QImage& overlay) {
    const QSizeF points = image.deviceIndependentSize();
    // Example: 400 x 300 pixels at a device pixel ratio of 2 give a 200 x 150 canvas, which takes
    // the scaling path below.
    const QRect whole(0, 0, static_cast<int>(points.width()), static_cast<int>(points.height()));
    if (whole.isEmpty()) {
        return {};
    }
    if (image.devicePixelRatio() == 1 && image.size() == whole.size() &&
        (image.format() == QImage::Format_ARGB32_Premultiplied ||
         image.format() == QImage::Format_RGB32)) {
        // The picture covers the canvas pixel for pixel: its rows are drawn band by band.
        const QImage source = premultipliedWorkImage(image);
        return onBlackWithOverlay(whole.size(), overlay, [&](QImage& band, int first) {
            for (int y = 0; y < band.height(); ++y) {
                std::memcpy(band.scanLine(y), source.constScanLine(first + y),
                            std::size_t(band.width()) * 4);
            }
        });
    }
    QImage canvas(whole.size(), QImage::Format_ARGB32_Premultiplied);
    // Black goes first so that transparent parts of the picture come out black, as they do on the
    // banded path.
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(whole, image);
    if (!overlay.isNull()) {
        painter.drawImage(whole, overlay);
    }
    return canvas;
}

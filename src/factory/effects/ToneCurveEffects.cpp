// The tone-curve effects with their overlays, and the vintage channel tables.
#include "factory/effects/PixelEffects.h"
#include "factory/effects/PixelTables.h"
#include "factory/effects/ToneCurves.h"

#include <QPainter>

namespace {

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
            return nullptr;
    }
}

// i x factor in single precision, truncated and clamped.
ChannelTable scaledTable(float factor) {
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

void vintageRedImage(unsigned char* buffer, int width, int height) {
    applyChannelTablesToBuffer(buffer, width, height, raised(), lowered(), lowered());
}

void vintageGreenImage(unsigned char* buffer, int width, int height) {
    applyChannelTablesToBuffer(buffer, width, height, lowered(), raised(), lowered());
}

void vintageBlueImage(unsigned char* buffer, int width, int height) {
    applyChannelTablesToBuffer(buffer, width, height, lowered(), lowered(), raised());
}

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

QImage filter(const QImage& image, int variant, const QImage& overlay) {
    const CurveTables* tables = curveSet(variant);
    if (tables == nullptr) {
        return {};
    }
    QImage curved = applyChannelTables(image, tables->red, tables->green, tables->blue);
    if (curved.isNull() || variant > 3) {
        return curved;
    }
    return createImageWithMask(curved, overlay);
}

QImage createImageWithMask(const QImage& image, const QImage& overlay) {
    const QSizeF points = image.deviceIndependentSize();
    const QRect whole(0, 0, static_cast<int>(points.width()), static_cast<int>(points.height()));
    if (whole.isEmpty()) {
        return {};
    }
    QImage canvas(whole.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(whole, image);
    if (!overlay.isNull()) {
        painter.drawImage(whole, overlay);
    }
    return canvas;
}

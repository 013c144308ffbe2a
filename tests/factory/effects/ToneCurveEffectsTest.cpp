// The curve effects work band by band with their overlay laid out once; these tests hold them to
// the bytes of the plain drawing: the curves over the whole picture, then one painter laying it
// on black with the overlay stretched over it at every call.
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "factory/effects/PixelEffects.h"
#include "factory/effects/PixelTables.h"
#include "factory/effects/ToneCurves.h"
#include "support/EffectPictures.h"

namespace {

ChannelTable table(const ToneCurve& curve) {
    // Keeps the low byte of each curve entry as the channel table value.
    return makeChannelTable([&](int i) { return std::uint8_t(curve[std::size_t(i)] & 0xff); });
}

QImage plainCreateImageWithMask(const QImage& image, const QImage& overlay) {
    // Draws at the picture's point size, so a picture at ratio 2 lands on a canvas half its pixel
    // size.
    const QSizeF points = image.deviceIndependentSize();
    const QRect whole(0, 0, int(points.width()), int(points.height()));
    QImage canvas(whole.size(), QImage::Format_ARGB32_Premultiplied);
    // Black goes down first, so clear parts of the picture come out black and the canvas ends up
    // opaque.
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(whole, image);
    if (!overlay.isNull()) {
        // Scaled to the canvas with smoothing, whatever the overlay's own size.
        painter.drawImage(whole, overlay);
    }
    return canvas;
}

QImage plainFilter(const QImage& image, int variant, const QImage& overlay) {
    const ToneCurve* curves[][3] = {
        {&rCurve_1, &gCurve_1, &bCurve_1},   {&rCurve_6, &gCurve_6, &bCurve_6},
        {&rCurve_7, &gCurve_7, &bCurve_7},   {&rCurve_8, &gCurve_8, &bCurve_8},
        {&rCurve_9, &gCurve_9, &bCurve_9},   {},
        {&rCurve_10, &gCurve_10, &bCurve_10}};
    // Variant 1 picks row 0; the test only passes 1 to 5 and 7.
    const auto& set = curves[variant - 1];
    const QImage curved = applyChannelTables(image, table(*set[0]), table(*set[1]), table(*set[2]));
    // Variants above 3 give just the curved picture, with no black backing and no overlay.
    return variant > 3 ? curved : plainCreateImageWithMask(curved, overlay);
}

// Gradients with a fading alpha when asked, so the overlay meets every kind of pixel.
QImage picture(QSize pixels, QImage::Format format, bool alpha) {
    // Drawn in premultiplied ARGB and converted at the end, so every format starts from the same
    // gradient.
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, pixels.width(), pixels.height());
    gradient.setColorAt(0, QColor(250, 20, 90));
    // With alpha, the end colour fades to fully clear, giving every degree of translucency.
    gradient.setColorAt(1, QColor(10, 160, 240, alpha ? 0 : 255));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    return image.convertToFormat(format);
}

// A translucent overlay: a clear middle, a dark rim, a warm cast.
QImage overlay() {
    QImage image(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y,
                           qRgba(200, 120, x * 3, std::abs(x - 32) * 4 + std::abs(y - 24) * 4));
        }
    }
    return image;
}

}  // namespace

TEST(ToneCurveEffectsTest, CurvesAndOverlaysGiveThePlainDrawingsBytes) {
    QImage twice = picture({81, 61}, QImage::Format_RGB32, false);
    // 81 × 61 pixels at ratio 2 give 40.5 × 30.5 points, which the plain drawing truncates to 40 ×
    // 30.
    twice.setDevicePixelRatio(2.0);
    const struct {
        const char* name;
        QImage image;
    } pictures[] = {
        {"opaque 1201 x 901", picture({1201, 901}, QImage::Format_RGB32, false)},
        {"odd 37 x 23", picture({37, 23}, QImage::Format_RGB32, false)},
        {"transparent", picture({97, 150}, QImage::Format_ARGB32_Premultiplied, true)},
        {"straight alpha", picture({30, 20}, QImage::Format_ARGB32, true)},
        {"@2x", twice},
    };
    const QImage cover = overlay();
    for (const auto& photo : pictures) {
        for (int variant : {1, 2, 3, 4, 5, 7}) {
            SCOPED_TRACE(std::string(photo.name) + ", variant " + std::to_string(variant));
            const QImage plain = plainFilter(photo.image, variant, cover);
            // Two calls per variant, so a result built from an overlay laid out on the first call
            // must also match on the second.
            for (int call = 0; call < 2; ++call) {
                // firstPixelDifference gives an empty string when no pixel differs.
                EXPECT_EQ(
                    testsupport::firstPixelDifference(filter(photo.image, variant, cover), plain),
                    "");
            }
        }
        SCOPED_TRACE(photo.name);
        EXPECT_EQ(testsupport::firstPixelDifference(createImageWithMask(photo.image, cover),
                                                    plainCreateImageWithMask(photo.image, cover)),
                  "");
        // Variant 2 with a null overlay must skip the overlay but still lay the picture on black.
        EXPECT_EQ(testsupport::firstPixelDifference(filter(photo.image, 2, QImage()),
                                                    plainFilter(photo.image, 2, QImage())),
                  "");
    }
}

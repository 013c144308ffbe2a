// The mask effects lay their package masks out once and work band by band; these tests hold them
// to the bytes of the plain drawing they replace: one painter over the whole canvas, the mask
// stretched at every call. Pictures cover odd sizes, portrait (turned masks), a "@2x" picture
// whose pixel size differs from its point size, transparency and a size large enough that the
// bands run on several threads.
#include "factory/effects/MaskEffects.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "factory/effects/PixelEffects.h"
#include "shell/image/ImageData.h"
#include "support/EffectPictures.h"

namespace {

// --- The one-painter drawing, as the effects first did it ----------------------------------------

QSize workSizeOf(const QImage& image) {
    // The canvas takes the point size, pixel size divided by the device pixel ratio and truncated:
    // the 81 x 61 picture at ratio 2 gives 40.5 x 30.5, hence 40 x 30.
    const QSizeF size = image.deviceIndependentSize();
    return {int(size.width()), int(size.height())};
}

// The photo at its pixel size, centred on the origin; on a smaller canvas, as for the ratio-2
// picture, the drawing is cropped around the centre.
QRectF photoRect(const QImage& image) {
    return {-image.width() / 2.0, -image.height() / 2.0, qreal(image.width()),
            qreal(image.height())};
}

QRectF canvasRect(QSize size) {
    return {-size.width() / 2.0, -size.height() / 2.0, qreal(size.width()), qreal(size.height())};
}

// Moves the origin to the canvas centre, so the centred rectangles land in the middle of the
// canvas.
void centre(QPainter& painter, QSize size) {
    painter.translate(size.width() / 2.0, size.height() / 2.0);
}

// The background shows only where the photo is transparent or does not reach.
QImage canvasWithPhoto(const QImage& image, QSize size, Qt::GlobalColor background) {
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(background);
    QPainter painter(&canvas);
    centre(painter, size);
    painter.drawImage(photoRect(image), image);
    return canvas;
}

QImage grey(const QImage& argb) {
    return argb.convertToFormat(QImage::Format_Grayscale8);
}

// Converting to Grayscale8 and then reinterpreting the bytes as Alpha8 turns each grey byte into
// an alpha value unchanged, so the mask's grey level becomes coverage.
void drawThroughMask(QImage& canvas, QImage content, const QImage& mask, const QRectF& maskRect) {
    QImage coverage = mask.convertToFormat(QImage::Format_Grayscale8);
    coverage.reinterpretAsFormat(QImage::Format_Alpha8);
    {
        QPainter painter(&content);
        // DestinationIn keeps content only as far as the held layer is opaque, so content outside
        // maskRect, where held stays transparent, is cut away.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QImage held(content.size(), QImage::Format_ARGB32_Premultiplied);
        held.fill(Qt::transparent);
        {
            QPainter placer(&held);
            // The mask is stretched smoothly into maskRect about the content's centre, anew at
            // every call.
            placer.setRenderHint(QPainter::SmoothPixmapTransform);
            centre(placer, content.size());
            placer.drawImage(maskRect, coverage);
        }
        painter.drawImage(0, 0, held);
    }
    QPainter painter(&canvas);
    // The cut content goes over the canvas in the default source-over mode, so the canvas's
    // background shows wherever the mask is dark.
    painter.drawImage(0, 0, content);
}

void burnMask(QImage& canvas, const QImage& mask, const QRectF& target, int quarterTurns = 0) {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    centre(painter, canvas.size());
    // Each quarter turn rotates the mask 90 degrees anticlockwise about the canvas centre before
    // it is burned in.
    painter.rotate(-90.0 * quarterTurns);
    painter.setCompositionMode(QPainter::CompositionMode_ColorBurn);
    painter.drawImage(target, mask);
}

QImage plainVintage(const QImage& image, int variant, const QImage& mask) {
    const QSize size = workSizeOf(image);
    // Variant 5 is grey on black: the photo is flattened onto black, made grey, burned with a grey
    // copy of the mask and made grey again.
    if (variant == 5) {
        QImage canvas = grey(canvasWithPhoto(image, size, Qt::black))
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        burnMask(canvas, mask.convertToFormat(QImage::Format_Grayscale8), canvasRect(size));
        return grey(canvas);
    }
    QImage canvas = canvasWithPhoto(image, size, Qt::transparent);
    // Variants 2 to 4 pass the raw bytes through one of three channel steps, picked by variant -
    // 2, before the mask is burned.
    if (variant >= 2 && variant <= 4) {
        unsigned char* buffer = getImageData(canvas);
        const decltype(&vintageRedImage) steps[] = {vintageRedImage, vintageGreenImage,
                                                    vintageBlueImage};
        steps[variant - 2](buffer, size.width(), size.height());
        canvas = createImageWithData(buffer, size.width(), size.height());
        // The buffer from getImageData is released with free once the image has been built from
        // it.
        std::free(buffer);
    }
    burnMask(canvas, mask, canvasRect(size));
    return canvas;
}

QImage plainVignette(const QImage& image, int variant, const QImage& mask) {
    const QSize size = workSizeOf(image);
    // Variants up to 5 show the photo through the mask on black; later ones lay white through the
    // mask over the photo.
    if (variant <= 5) {
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::black);
        drawThroughMask(canvas, canvasWithPhoto(image, size, Qt::transparent), mask,
                        photoRect(image));
        return canvas;
    }
    QImage canvas = canvasWithPhoto(image, size, Qt::transparent);
    QImage white(size, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    drawThroughMask(canvas, white, mask, photoRect(image));
    return canvas;
}

QImage plainColors(const QImage& image, const QImage& mask) {
    const QSize size = workSizeOf(image);
    QImage canvas = canvasWithPhoto(image, size, Qt::transparent);
    // Portrait pictures take the mask turned a quarter: a 23 x 37 picture burns the mask into a 37
    // x 23 rectangle rotated onto its canvas.
    if (size.width() < size.height()) {
        burnMask(canvas, mask, canvasRect(size.transposed()), 1);
    } else {
        burnMask(canvas, mask, canvasRect(size));
    }
    return canvas;
}

QImage plainOldTV(const QImage& image, const QImage& mask) {
    const QSize size = workSizeOf(image);
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    // Unlike the vignettes, the mask is fitted to the canvas size, not to the photo's pixel size.
    drawThroughMask(canvas, canvasWithPhoto(image, size, Qt::transparent), mask, canvasRect(size));
    return grey(canvas);
}

QImage plainBlur(const QImage& image) {
    const QSize size = workSizeOf(image);
    QImage canvas = canvasWithPhoto(image, size, Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    centre(painter, size);
    // SourceAtop at a tenth of full opacity: each of the sixteen shifted copies blends only where
    // the canvas is already covered, so no copy widens the picture.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.setOpacity(0.1);
    // The shift unit scales with the photo's pixel width; at 640 wide it is 16, so copies move by
    // -8, -4, 0 and 4 across and by 8, 4, 0 and -4 down.
    const float unit = float(image.width()) * 16.0f / 640.0f;
    const float outer = unit / 2.0f;
    const float step = unit / 4.0f;
    const QRectF photo = photoRect(image);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            painter.drawImage(photo.translated(-outer + j * step, outer - i * step), image);
        }
    }
    painter.end();
    return canvas;
}

QImage plainBlackAndWhite(const QImage& image) {
    return grey(canvasWithPhoto(image, workSizeOf(image), Qt::black));
}

// The symmetry modes' clip regions and turns, as one painter drew them.
QPainterPath triangle(QPointF a, QPointF b) {
    QPainterPath path;
    path.moveTo(0.0, 0.0);
    path.lineTo(a);
    path.lineTo(b);
    path.closeSubpath();
    return path;
}

QImage plainSymmetry(const QImage& image, int mode) {
    const QSize size = workSizeOf(image);
    // Half the pixel size; for the 301 x 207 picture the halves are 150.5 and 103.5, so the
    // regions meet on the exact centre.
    const qreal x = image.width() / 2.0;
    const qreal y = image.height() / 2.0;
    const auto rect = [](qreal l, qreal t, qreal w, qreal h) {
        QPainterPath path;
        path.addRect(l, t, w, h);
        return path;
    };
    const QPainterPath left = rect(-x, -y, x, 2 * y), right = rect(0, -y, x, 2 * y),
                       top = rect(-x, -y, 2 * x, y), bottom = rect(-x, 0, 2 * x, y),
                       tl = rect(-x, -y, x, y), tr = rect(0, -y, x, y), bl = rect(-x, 0, x, y),
                       br = rect(0, 0, x, y), leftTri = triangle({-x, -y}, {-x, y}),
                       rightTri = triangle({x, -y}, {x, y}), topTri = triangle({-x, -y}, {x, -y}),
                       bottomTri = triangle({-x, y}, {x, y});
    const QTransform mirrorX = QTransform::fromScale(-1, 1), mirrorY = QTransform::fromScale(1, -1),
                     half = QTransform().rotate(180), cw = QTransform().rotate(90),
                     acw = QTransform().rotate(-90);
    // The mode index picks a row; each entry is a region to redraw and the turn applied to the
    // photo drawn into it. Mode 0 redraws the right half with the photo mirrored across the
    // vertical axis, so the right shows the left half mirrored.
    const std::vector<std::vector<std::pair<QPainterPath, QTransform>>> modes = {
        {{right, mirrorX}},
        {{left, mirrorX}},
        {{bottom, mirrorY}},
        {{top, mirrorY}},
        {{tr, mirrorX}, {bl, mirrorY}, {br, half}},
        {{br, mirrorX}, {tl, mirrorY}, {tr, half}},
        {{tl, mirrorX}, {br, mirrorY}, {bl, half}},
        {{bl, mirrorX}, {tr, mirrorY}, {tl, half}},
        {{rightTri, half}, {topTri, cw}, {bottomTri, acw}},
        {{leftTri, half}, {topTri, cw}, {bottomTri, acw}},
        {{bottomTri, half}, {rightTri, cw}, {leftTri, acw}},
        {{topTri, half}, {leftTri, cw}, {rightTri, acw}},
    };
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QRectF photo(-x, -y, 2 * x, 2 * y);
    QPainter painter(&canvas);
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    // The whole photo is drawn first; the regions then overwrite parts of it.
    painter.drawImage(photo, image);
    for (const auto& [region, turn] : modes[std::size_t(mode)]) {
        painter.save();
        // The clip is set before the turn, so regions stay fixed in centred coordinates while only
        // the photo moves; save and restore keep one entry's clip and turn from reaching the next.
        painter.setClipPath(region);
        painter.setTransform(turn, true);
        painter.drawImage(photo, image);
        painter.restore();
    }
    return canvas;
}

// --- Pictures ------------------------------------------------------------------------------------

// Gradients and a disc in every channel; `alpha` fades the picture from opaque to clear.
QImage picture(QSize pixels, QImage::Format format, bool alpha = false) {
    // Drawn once in premultiplied ARGB and converted to the format asked for, so every format
    // starts from the same drawing; with alpha, the gradient fades to clear and the disc is
    // part-transparent.
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, pixels.width(), pixels.height());
    gradient.setColorAt(0, QColor(250, 20, 90, 255));
    gradient.setColorAt(0.5, QColor(30, 200, 120, alpha ? 140 : 255));
    gradient.setColorAt(1, QColor(10, 60, 240, alpha ? 0 : 255));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(240, 230, 20, alpha ? 200 : 255));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(pixels.width() * 0.2, pixels.height() * 0.3, pixels.width() * 0.4,
                               pixels.height() * 0.5));
    painter.end();
    return image.convertToFormat(format);
}

QImage colourMask() {
    // Each channel varies along its own axis, so a mask misplaced, turned the wrong way or
    // stretched differently shows up; values stay within 0 to 255, e.g. green runs from 255 on the
    // top row to 20 on row 47.
    QImage mask(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            mask.setPixel(x, y, qRgb(x * 4, 255 - y * 5, (x * y) % 256));
        }
    }
    return mask;
}

struct Picture {
    std::string name;
    QImage image;
};

std::vector<Picture> pictures() {
    QImage twice = picture({81, 61}, QImage::Format_RGB32);
    // 81 x 61 pixels at ratio 2, so its point size differs from its pixel size and the canvas
    // follows the point size.
    twice.setDevicePixelRatio(2.0);
    return {
        {"opaque_1201x901", picture({1201, 901}, QImage::Format_RGB32)},
        {"opaque_37x23", picture({37, 23}, QImage::Format_RGB32)},
        {"portrait_23x37", picture({23, 37}, QImage::Format_RGB32)},
        {"one_pixel", picture({1, 1}, QImage::Format_RGB32)},
        {"tiny_2x3", picture({2, 3}, QImage::Format_RGB32)},
        {"small_15x16", picture({15, 16}, QImage::Format_RGB32)},
        {"small_16x15", picture({16, 15}, QImage::Format_RGB32)},
        {"small_39x40", picture({39, 40}, QImage::Format_RGB32)},
        {"transparent_premultiplied_301x207",
         picture({301, 207}, QImage::Format_ARGB32_Premultiplied, true)},
        {"transparent_straight_97x150", picture({97, 150}, QImage::Format_ARGB32, true)},
        {"twice_81x61_pixels", twice},
    };
}

struct Effect {
    std::string name;
    std::function<QImage(const QImage&, const QImage&)> ours;
    std::function<QImage(const QImage&, const QImage&)> plain;
};

// Vintage 1 to 6 reach every branch of plainVintage; vignettes 1, 3 and 5 take the black path and
// 6, 8 and 10 the white one.
std::vector<Effect> effects() {
    std::vector<Effect> list;
    for (int variant = 1; variant <= 6; ++variant) {
        list.push_back(
            {"vintage_" + std::to_string(variant),
             [variant](const QImage& i, const QImage& m) { return getVintage(i, variant, m); },
             [variant](const QImage& i, const QImage& m) { return plainVintage(i, variant, m); }});
    }
    for (int variant : {1, 3, 5, 6, 8, 10}) {
        list.push_back(
            {"vignette_" + std::to_string(variant),
             [variant](const QImage& i, const QImage& m) { return getVignette(i, variant, m); },
             [variant](const QImage& i, const QImage& m) { return plainVignette(i, variant, m); }});
    }
    list.push_back({"colours", getColorsWithMask, plainColors});
    list.push_back({"old_tv", getOldTVImage, plainOldTV});
    list.push_back({"blur", [](const QImage& i, const QImage&) { return getBlurImage(i); },
                    [](const QImage& i, const QImage&) { return plainBlur(i); }});
    list.push_back({"black_and_white",
                    [](const QImage& i, const QImage&) { return blackAndWhiteImage(i); },
                    [](const QImage& i, const QImage&) { return plainBlackAndWhite(i); }});
    // Each mode index must have a row in plainSymmetry's twelve-row table.
    for (int mode = 0; mode < kSymmetryModeCount; ++mode) {
        list.push_back(
            {"symmetry_" + std::to_string(mode),
             [mode](const QImage& i, const QImage&) { return getSymmetryImage(i, mode); },
             [mode](const QImage& i, const QImage&) { return plainSymmetry(i, mode); }});
    }
    return list;
}

// The first differing pixel, or an empty string when the bytes agree.

}  // namespace

TEST(MaskEffectsReferenceTest, EveryEffectGivesThePlainDrawingsBytes) {
    const QImage mask = colourMask();
    const std::vector<Picture> all = pictures();
    for (const Effect& effect : effects()) {
        for (const Picture& photo : all) {
            SCOPED_TRACE(effect.name + " on " + photo.name);
            // The plain drawing is made once per pair; the effect then runs twice against it.
            const QImage plain = effect.plain(photo.image, mask);
            // Twice: the second call takes the mask layer kept by the first.
            for (int call = 0; call < 2; ++call) {
                EXPECT_EQ(testsupport::firstPixelDifference(effect.ours(photo.image, mask), plain),
                          "")
                    << "call " << call;
            }
        }
    }
}

TEST(MaskEffectsReferenceTest, AChangedMaskIsLaidOutAgain) {
    const QImage photo = picture({120, 90}, QImage::Format_RGB32);
    QImage mask = colourMask();
    // The result with the original mask, kept to show that the later result really changed.
    const QImage before = getVintage(photo, 1, mask);
    // Filling changes the mask's pixels, so getVintage must lay it out again rather than reuse the
    // layer kept from the call above.
    mask.fill(QColor(128, 128, 128));
    EXPECT_EQ(
        testsupport::firstPixelDifference(getVintage(photo, 1, mask), plainVintage(photo, 1, mask)),
        "");
    EXPECT_NE(testsupport::firstPixelDifference(getVintage(photo, 1, mask), before), "");
    // Vignette 2 takes the black path, checked with the same changed mask.
    EXPECT_EQ(testsupport::firstPixelDifference(getVignette(photo, 2, mask),
                                                plainVignette(photo, 2, mask)),
              "");
}

#include "factory/effects/MaskEffects.h"

#include "factory/effects/PixelEffects.h"
#include "factory/effects/PixelTables.h"
#include "platform/core/Log.h"
#include "shell/image/ImageData.h"

#include <QPainter>
#include <opencv2/core/utility.hpp>

#include <array>
#include <cstdlib>
#include <cstring>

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

// Qt's own grey conversion, run on bands of rows at once. Each pixel's grey depends on that pixel
// alone, so the bands give the same bytes as one whole-picture conversion. The bands are read as
// plain sRGB, as a freshly drawn canvas is.
QImage toGrey(const QImage& argb) {
    QImage grey(argb.size(), QImage::Format_Grayscale8);
    if (grey.isNull()) {
        return {};
    }
    uchar* const target = grey.bits();
    const auto targetStride = static_cast<size_t>(grey.bytesPerLine());
    const auto rowBytes = static_cast<size_t>(argb.width());
    cv::parallel_for_(cv::Range(0, argb.height()), [&](const cv::Range& rows) {
        const QImage band(argb.constScanLine(rows.start), argb.width(), rows.size(),
                          argb.bytesPerLine(), argb.format());
        const QImage bandGrey = band.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < bandGrey.height(); ++y) {
            std::memcpy(target + static_cast<size_t>(rows.start + y) * targetStride,
                        bandGrey.constScanLine(y), rowBytes);
        }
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

// What a grey canvas holds after the photo is drawn into it: black underneath, one grey channel.
QImage greyCanvasWithPhoto(const QImage& image, QSize size) {
    return toGrey(photoOnBlack(image, size));
}

// Lays `content` (a canvas-sized layer) onto `canvas` through the mask placed at `maskRect` of the
// centred frame: the mask's lightness is the coverage, and nothing passes outside its rectangle.
void drawThroughMask(QImage& canvas, QImage content, const QImage& mask, const QRectF& maskRect) {
    QImage coverage = mask.convertToFormat(QImage::Format_Grayscale8);
    coverage.reinterpretAsFormat(QImage::Format_Alpha8);
    {
        QPainter painter(&content);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // Everything outside the mask's rectangle is held back as well.
        QImage held = transparentCanvas(content.size());
        {
            QPainter placer(&held);
            placer.setRenderHint(QPainter::SmoothPixmapTransform);
            centre(placer, content.size());
            placer.drawImage(maskRect, coverage);
        }
        painter.drawImage(0, 0, held);
    }
    QPainter painter(&canvas);
    painter.drawImage(0, 0, content);
}

// Burns the mask into the canvas with colour burn, stretched over `target` of the centred frame
// after turning the frame by `quarterTurns` x 90 degrees counter-clockwise.
void burnMask(QImage& canvas, const QImage& mask, const QRectF& target, int quarterTurns = 0) {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    centre(painter, canvas.size());
    painter.rotate(-90.0 * quarterTurns);  // Qt's y points down: negative turns counter-clockwise
    painter.setCompositionMode(QPainter::CompositionMode_ColorBurn);
    painter.drawImage(target, mask);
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
        // A grey canvas burns in grey: both the photo and the mask lose their colour first.
        QImage canvas =
            greyCanvasWithPhoto(image, size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        burnMask(canvas, mask.convertToFormat(QImage::Format_Grayscale8), canvasRect(size));
        return toGrey(canvas);
    }
    QImage canvas = canvasWithPhoto(image, size, Qt::transparent);
    if (variant >= 2 && variant <= 4) {
        unsigned char* buffer = getImageData(canvas);
        if (buffer == nullptr) {
            return {};
        }
        static constexpr std::array channelSteps{vintageRedImage, vintageGreenImage,
                                                 vintageBlueImage};
        channelSteps[std::size_t(variant - 2)](buffer, size.width(), size.height());
        canvas = createImageWithData(buffer, size.width(), size.height());
        std::free(buffer);
    }
    burnMask(canvas, mask, canvasRect(size));
    return canvas;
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

QImage getColorsWithMask(const QImage& image, const QImage& mask) {
    if (refused("getColorsWithMask", image, &mask)) {
        return {};
    }
    const QSize size = workSizeOf(image);
    QImage canvas = canvasWithPhoto(image, size, Qt::transparent);
    if (size.width() < size.height()) {
        burnMask(canvas, mask, canvasRect(size.transposed()), 1);
    } else {
        burnMask(canvas, mask, canvasRect(size));
    }
    return canvas;
}

QImage getOldTVImage(const QImage& image, const QImage& mask) {
    if (refused("getOldTVImage", image, &mask)) {
        return {};
    }
    const QSize size = workSizeOf(image);
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    drawThroughMask(canvas, canvasWithPhoto(image, size, Qt::transparent), mask, canvasRect(size));
    return toGrey(canvas);
}

QImage getBlurImage(const QImage& image) {
    if (refused("getBlurImage", image)) {
        return {};
    }
    const QSize size = workSizeOf(image);
    QImage canvas = canvasWithPhoto(image, size, Qt::transparent);
    QPainter painter(&canvas);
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
            // The row offset counts upwards in the picture, so it is subtracted on screen.
            painter.drawImage(photo.translated(-outer + j * step, outer - i * step), image);
        }
    }
    painter.end();
    return canvas;
}

QImage blackAndWhiteImage(const QImage& image) {
    if (refused("blackAndWhiteImage", image)) {
        return {};
    }
    return greyCanvasWithPhoto(image, workSizeOf(image));
}

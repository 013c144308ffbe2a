// The twelve symmetry modes of getSymmetryImage (declared in MaskEffects.h).
#include "factory/effects/MaskEffects.h"

#include "factory/effects/EffectImages.h"
#include "factory/effects/MaskLayers.h"
#include "platform/core/Log.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cstring>
#include <vector>

namespace {

// Regions of the picture in the centred frame. Qt's y points down, so "top" is negative y.
enum class Region {
    LeftHalf,
    RightHalf,
    TopHalf,
    BottomHalf,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    LeftTriangle,
    RightTriangle,
    TopTriangle,
    BottomTriangle,
};

// What a region's copy of the picture is turned by, about the centre. Turns are counted
// counter-clockwise as seen on the picture.
enum class Turn {
    MirrorLeftRight,
    MirrorTopBottom,
    HalfTurn,
    QuarterClockwise,
    QuarterAnticlockwise
};

struct Step {
    Region region;
    Turn turn;
};

using Steps = std::vector<Step>;

const std::array<Steps, kSymmetryModeCount>& modeTable() {
    using R = Region;
    using T = Turn;
    static const std::array<Steps, kSymmetryModeCount> table{{
        {{R::RightHalf, T::MirrorLeftRight}},   // 0 "Vertical Left"
        {{R::LeftHalf, T::MirrorLeftRight}},    // 1 "Vertical Right"
        {{R::BottomHalf, T::MirrorTopBottom}},  // 2 "Horizontal Up"
        {{R::TopHalf, T::MirrorTopBottom}},     // 3 "Horizontal Down"
        {{R::TopRight, T::MirrorLeftRight},
         {R::BottomLeft, T::MirrorTopBottom},
         {R::BottomRight, T::HalfTurn}},  // 4 "Left-Up"
        {{R::BottomRight, T::MirrorLeftRight},
         {R::TopLeft, T::MirrorTopBottom},
         {R::TopRight, T::HalfTurn}},  // 5 "Left-Down"
        {{R::TopLeft, T::MirrorLeftRight},
         {R::BottomRight, T::MirrorTopBottom},
         {R::BottomLeft, T::HalfTurn}},  // 6 "Right-Up"
        {{R::BottomLeft, T::MirrorLeftRight},
         {R::TopRight, T::MirrorTopBottom},
         {R::TopLeft, T::HalfTurn}},  // 7 "Right-Down"
        {{R::RightTriangle, T::HalfTurn},
         {R::TopTriangle, T::QuarterClockwise},
         {R::BottomTriangle, T::QuarterAnticlockwise}},  // 8 "Triangle 1"
        {{R::LeftTriangle, T::HalfTurn},
         {R::TopTriangle, T::QuarterClockwise},
         {R::BottomTriangle, T::QuarterAnticlockwise}},  // 9 "Triangle 2"
        {{R::BottomTriangle, T::HalfTurn},
         {R::RightTriangle, T::QuarterClockwise},
         {R::LeftTriangle, T::QuarterAnticlockwise}},  // 10 "Triangle 3"
        {{R::TopTriangle, T::HalfTurn},
         {R::LeftTriangle, T::QuarterClockwise},
         {R::RightTriangle, T::QuarterAnticlockwise}},  // 11 "Triangle 4"
    }};
    return table;
}

QPainterPath triangle(QPointF a, QPointF b) {
    QPainterPath path;
    path.moveTo(0.0, 0.0);
    path.lineTo(a);
    path.lineTo(b);
    path.closeSubpath();
    return path;
}

// The region as a path for a picture of half-width x and half-height y.
QPainterPath regionPath(Region region, qreal x, qreal y) {
    QPainterPath path;
    switch (region) {
        case Region::LeftHalf:
            path.addRect(-x, -y, x, 2 * y);
            return path;
        case Region::RightHalf:
            path.addRect(0, -y, x, 2 * y);
            return path;
        case Region::TopHalf:
            path.addRect(-x, -y, 2 * x, y);
            return path;
        case Region::BottomHalf:
            path.addRect(-x, 0, 2 * x, y);
            return path;
        case Region::TopLeft:
            path.addRect(-x, -y, x, y);
            return path;
        case Region::TopRight:
            path.addRect(0, -y, x, y);
            return path;
        case Region::BottomLeft:
            path.addRect(-x, 0, x, y);
            return path;
        case Region::BottomRight:
            path.addRect(0, 0, x, y);
            return path;
        case Region::LeftTriangle:
            return triangle({-x, -y}, {-x, y});
        case Region::RightTriangle:
            return triangle({x, -y}, {x, y});
        case Region::TopTriangle:
            return triangle({-x, -y}, {x, -y});
        case Region::BottomTriangle:
            return triangle({-x, y}, {x, y});
    }
    return path;
}

void applyTurn(QPainter& painter, Turn turn) {
    switch (turn) {
        case Turn::MirrorLeftRight:
            painter.scale(-1.0, 1.0);
            return;
        case Turn::MirrorTopBottom:
            painter.scale(1.0, -1.0);
            return;
        case Turn::HalfTurn:
            painter.rotate(180.0);
            return;
        case Turn::QuarterClockwise:
            painter.rotate(90.0);  // Qt's y points down: positive angles turn clockwise
            return;
        case Turn::QuarterAnticlockwise:
            painter.rotate(-90.0);
            return;
    }
}

}  // namespace

QImage getSymmetryImage(const QImage& image, int mode) {
    const QSizeF points = image.deviceIndependentSize();
    const QSize size(int(points.width()), int(points.height()));
    if (image.isNull() || size.isEmpty()) {
        platform::log(QStringLiteral("getSymmetryImage: no picture to work on"));
        return {};
    }
    if (mode < 0 || mode >= kSymmetryModeCount) {
        platform::log(QStringLiteral("getSymmetryImage: unknown mode %1").arg(mode));
        return {};
    }
    QImage canvas = newEffectImage(size, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) {
        return {};
    }
    const qreal x = image.width() / 2.0;
    const qreal y = image.height() / 2.0;
    const QRectF photo(-x, -y, 2 * x, 2 * y);
    const Steps& steps = modeTable()[std::size_t(mode)];
    uchar* const bits = canvas.bits();
    // Each band paints its own rows: the clip of a region meets the band's clip.
    // A premultiplied or opaque photo of the canvas's own size, drawn into a transparent canvas,
    // leaves its own words there: its rows are copied instead.
    const bool covers = image.devicePixelRatio() == 1 && image.size() == size &&
                        (image.format() == QImage::Format_RGB32 ||
                         image.format() == QImage::Format_ARGB32_Premultiplied);
    paintInBands(canvas, 2, [&](QPainter& painter, int first, int end) {
        const auto rowBytes = std::size_t(size.width()) * 4;
        for (int row = first; row < end; ++row) {
            uchar* target = bits + qsizetype(row) * canvas.bytesPerLine();
            if (covers) {
                std::memcpy(target, image.constScanLine(row), rowBytes);
            } else {
                std::memset(target, 0, rowBytes);
            }
        }
        painter.translate(size.width() / 2.0, size.height() / 2.0);
        if (!covers) {
            painter.drawImage(photo, image);
        }
        for (const Step& step : steps) {
            painter.save();
            // A path of the band's own: a painter caches its outline in the path's shared data.
            painter.setClipPath(regionPath(step.region, x, y), Qt::IntersectClip);
            applyTurn(painter, step.turn);
            painter.drawImage(photo, image);
            painter.restore();
        }
    });
    return canvas;
}

/*
 * Draws two fixed sets of six backgrounds into packageDir/background: "model" as PNG and "free" as
 * JPEG. Each picture gets a square thumbnail in a matching "_icon" folder. Each pattern paints a
 * canvas of kPoints points; writeMode paints it at scale 2, crops the thumbnail and saves both.
 * Failures are appended to errors while the other files are still written.
 */
#include "BackgroundArt.h"

#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <functional>

#include "Textures.h"

namespace {

using Pattern = std::function<void(QPainter&, const QSizeF&)>;

// name is the file stem; both sets use the same stems, told apart by folder and extension.
struct Background {
    const char* name;
    Pattern draw;
};

// Half the picture's pixel size, because every pattern is painted at scale 2.
const QSizeF kPoints(BackgroundArt::kPictureWidth / 2.0, BackgroundArt::kPictureHeight / 2.0);

// Bands are drawn in a frame turned 30 degrees. They start and end one canvas height beyond the
// edges and are three heights tall, to cover the canvas after the turn.
void stripes(QPainter& p, const QSizeF& size, QColor base, QColor band, qreal width) {
    p.fillRect(QRectF(QPointF(), size), base);
    p.save();
    p.rotate(-30);
    for (qreal x = -size.height(); x < size.width() + size.height(); x += width * 2) {
        p.fillRect(QRectF(x, -size.height(), width, size.height() * 3), band);
    }
    p.restore();
}

// A staggered grid: odd rows shift half a step, the dot radius is a fifth of the step, and both
// loops run past the edges. With step 22, rows sit at y = 11, 33, 55 and dots have radius 4.4.
void dots(QPainter& p, const QSizeF& size, QColor base, QColor dot, qreal step) {
    p.fillRect(QRectF(QPointF(), size), base);
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    int row = 0;
    for (qreal y = step / 2; y < size.height() + step; y += step, ++row) {
        for (qreal x = (row % 2) * step / 2; x < size.width() + step; x += step) {
            p.drawEllipse(QPointF(x, y), step / 5, step / 5);
        }
    }
}

void gradient(QPainter& p, const QSizeF& size, QColor top, QColor bottom) {
    // The axis runs from the top left to 30% across the bottom, so the colour slants rather than
    // changing straight down.
    QLinearGradient fill(0, 0, size.width() * 0.3, size.height());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillRect(QRectF(QPointF(), size), fill);
}

// Each heart is two mirrored cubic curves from a notch at (x, y + 4) to a tip at (x, y + 14), on a
// 40-point grid whose odd rows shift 20 points.
void hearts(QPainter& p, const QSizeF& size, QColor base, QColor heart) {
    p.fillRect(QRectF(QPointF(), size), base);
    p.setPen(Qt::NoPen);
    p.setBrush(heart);
    const qreal step = 40;
    int row = 0;
    for (qreal y = 10; y < size.height() + step; y += step, ++row) {
        for (qreal x = (row % 2) * step / 2 + 10; x < size.width() + step; x += step) {
            QPainterPath path;
            path.moveTo(x, y + 4);
            path.cubicTo(x - 10, y - 6, x - 10, y + 8, x, y + 14);
            path.cubicTo(x + 10, y + 8, x + 10, y - 6, x, y + 4);
            p.drawPath(path);
        }
    }
}

// Stretches the surface over the canvas, then darkens the edges. The shade is clear out to 60% of
// a radius of 0.7 canvas heights and reaches alpha 90 at that radius; pad spread keeps that shade
// in the corners beyond it.
void texture(QPainter& p, const QSizeF& size, const QImage& surface) {
    p.drawImage(QRectF(QPointF(), size), surface);
    QRadialGradient shade(QPointF(size.width() / 2, size.height() / 2), size.height() * 0.7);
    shade.setColorAt(0.6, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 90));
    p.fillRect(QRectF(QPointF(), size), shade);
}

QList<Background> modelBackgrounds() {
    return {
        {"bg01",
         [](QPainter& p, const QSizeF& s) {
             gradient(p, s, {252, 244, 230}, {226, 200, 164});
         }},
        {"bg02",
         [](QPainter& p, const QSizeF& s) {
             stripes(p, s, {245, 238, 226}, {232, 214, 190}, 12);
         }},
        {"bg03",
         [](QPainter& p, const QSizeF& s) {
             dots(p, s, {246, 226, 226}, {226, 164, 170}, 22);
         }},
        {"bg04",
         [](QPainter& p, const QSizeF& s) {
             hearts(p, s, {255, 240, 244}, {240, 150, 170});
         }},
        {"bg05",
         [](QPainter& p, const QSizeF& s) {
             texture(p, s, Textures::paper(s, 2, 105, QColor(240, 232, 214)));
         }},
        {"bg06",
         [](QPainter& p, const QSizeF& s) {
             gradient(p, s, {40, 44, 58}, {12, 14, 20});
         }},
    };
}

QList<Background> freeBackgrounds() {
    return {
        {"bg01",
         [](QPainter& p, const QSizeF& s) {
             texture(p, s,
                     Textures::wood(s, 2, 201, QColor(154, 101, 56), Textures::Grain::Vertical, 4));
         }},
        {"bg02",
         [](QPainter& p, const QSizeF& s) {
             texture(p, s, Textures::linen(s, 2, 202, QColor(214, 204, 186)));
         }},
        {"bg03",
         [](QPainter& p, const QSizeF& s) {
             texture(p, s, Textures::leather(s, 2, 203, QColor(92, 54, 34)));
         }},
        {"bg04",
         [](QPainter& p, const QSizeF& s) {
             gradient(p, s, {120, 176, 206}, {34, 72, 112});
         }},
        {"bg05",
         [](QPainter& p, const QSizeF& s) {
             dots(p, s, {62, 96, 72}, {92, 132, 100}, 26);
         }},
        {"bg06",
         [](QPainter& p, const QSizeF& s) {
             stripes(p, s, {230, 222, 200}, {206, 190, 160}, 18);
         }},
    };
}

// Writes through QSaveFile, so a failed write leaves any earlier file in place; errors must not be
// null.
bool save(const QImage& image, const QString& path, const char* format, QStringList* errors) {
    if (!QDir().mkpath(QFileInfo(path).path())) {
        errors->append(QStringLiteral("%1: cannot make its folder").arg(path));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        errors->append(QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    QImageWriter writer(&file, format);
    writer.setQuality(90);
    if (!writer.write(image) || !file.commit()) {
        errors->append(QStringLiteral("%1: %2").arg(path, writer.errorString()));
        return false;
    }
    return true;
}

bool writeMode(const QString& root, const QString& mode, const QList<Background>& backgrounds,
               const char* format, QStringList* errors) {
    bool ok = true;
    const QString extension = QString::fromLatin1(format);
    for (const Background& background : backgrounds) {
        QImage picture(BackgroundArt::kPictureWidth, BackgroundArt::kPictureHeight,
                       QImage::Format_RGB32);
        {
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(2, 2);
            background.draw(p, kPoints);
        }
        // The thumbnail shows the picture's middle, filled into a square.
        const int side = BackgroundArt::kThumbnailSide;
        // The expanding scale makes the shorter side equal to side, then the copy keeps the
        // vertical middle. For a 640x960 picture and side 120, it scales to 120x180 and keeps rows
        // 30 to 150.
        const QImage icon =
            picture.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                .copy(0, (picture.height() * side / picture.width() - side) / 2, side, side);
        const QString file = QString::fromLatin1(background.name) + QLatin1Char('.') + extension;
        // save comes before && so one failed file does not stop the others.
        ok = save(picture, root + mode + QLatin1Char('/') + file, format, errors) && ok;
        ok = save(icon, root + mode + QStringLiteral("_icon/") + file, format, errors) && ok;
    }
    return ok;
}

}  // namespace

bool BackgroundArt::write(const QString& packageDir, QStringList* errors) {
    const QString root = packageDir + QStringLiteral("/background/");
    const bool model = writeMode(root, QStringLiteral("model"), modelBackgrounds(), "png", errors);
    // Both sets are written before their results are combined, so a failure in model still lets
    // free be drawn.
    const bool free = writeMode(root, QStringLiteral("free"), freeBackgrounds(), "jpg", errors);
    return model && free;
}

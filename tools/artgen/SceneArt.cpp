/*
 * Builds the scene tool's built-in pictures and the table of their windows. scenes() is the single
 * source: paint() draws a category's ornament over the whole picture and then clears its window to
 * transparency. rectPlist() writes the same windows as an XML property list. write() saves every
 * picture and that list into a package directory through QSaveFile. A failing file is recorded in
 * errors and the remaining files are still attempted, so one bad path does not stop the rest.
 */
#include "SceneArt.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cmath>
#include <numbers>

namespace {

// A card's ornament: a warm paper card with a ribbon border and scattered dots.
void paintCard(QPainter& p, const QSizeF& size, quint32 seed) {
    QLinearGradient paper(0, 0, size.width(), size.height());
    paper.setColorAt(0, QColor(0xfb, 0xe8, 0xdc));
    paper.setColorAt(1, QColor(0xf2, 0xc4, 0xc8));
    p.fillRect(QRectF(QPointF(0, 0), size), paper);
    // The seed comes from paint's hash of the category, so the same category reproduces the same
    // dots on every run that yields the same hash.
    QRandomGenerator random(seed);
    p.setPen(Qt::NoPen);
    // There are 90 dots with radius 3 to 12. The hue is 330 to 369 wrapped mod 360, so the pinks
    // run into reds 0 to 9.
    for (int i = 0; i < 90; ++i) {
        const QPointF at(random.bounded(size.width()), random.bounded(size.height()));
        const qreal r = 3 + random.bounded(9.0);
        p.setBrush(QColor::fromHsv((330 + random.bounded(40)) % 360, 90, 255, 150));
        p.drawEllipse(at, r, r);
    }
    p.setPen(QPen(QColor(0xc0, 0x4a, 0x6a), 10));
    p.setBrush(Qt::NoBrush);
    // The border rectangle is inset 14 and stroked 10 wide, so the ribbon covers 9 to 19 pixels in
    // from each edge.
    p.drawRoundedRect(QRectF(QPointF(14, 14), size - QSizeF(28, 28)), 24, 24);
}

// A classic gilt frame on dark wood.
void paintClassic(QPainter& p, const QSizeF& size, quint32 seed) {
    QLinearGradient wood(0, 0, 0, size.height());
    wood.setColorAt(0, QColor(0x5a, 0x34, 0x1c));
    wood.setColorAt(1, QColor(0x3a, 0x20, 0x10));
    p.fillRect(QRectF(QPointF(0, 0), size), wood);
    QRandomGenerator random(seed);
    // There are 160 grain lines across the full width. Each one ends up to 6 pixels above or below
    // where it starts, with alpha 60 to 119 and a width of 1 to 3.
    for (int i = 0; i < 160; ++i) {
        const qreal y = random.bounded(size.height());
        p.setPen(QPen(QColor(0x2a, 0x16, 0x0a, 60 + random.bounded(60)), 1 + random.bounded(2.0)));
        p.drawLine(QPointF(0, y), QPointF(size.width(), y + random.bounded(12.0) - 6));
    }
    QLinearGradient gilt(0, 0, size.width(), size.height());
    gilt.setColorAt(0, QColor(0xf6, 0xd8, 0x80));
    gilt.setColorAt(0.5, QColor(0xb0, 0x80, 0x30));
    gilt.setColorAt(1, QColor(0xf0, 0xc8, 0x60));
    p.setPen(QPen(QBrush(gilt), 16));
    p.setBrush(Qt::NoBrush);
    // The 16-wide gilt band is centred 18 in from the edges, so it covers 10 to 26 pixels. The
    // classic window starts at 58, leaving dark wood between the band and the window.
    p.drawRect(QRectF(QPointF(18, 18), size - QSizeF(36, 36)));
}

// A holiday night: deep blue with stars.
void paintHoliday(QPainter& p, const QSizeF& size, quint32 seed) {
    // The gradient is centred at the top middle with a radius equal to the height, so the bottom
    // middle reaches the darkest blue.
    QRadialGradient night(QPointF(size.width() / 2, 0), size.height());
    night.setColorAt(0, QColor(0x2a, 0x48, 0x90));
    night.setColorAt(1, QColor(0x0c, 0x14, 0x38));
    p.fillRect(QRectF(QPointF(0, 0), size), night);
    QRandomGenerator random(seed);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        const QPointF at(random.bounded(size.width()), random.bounded(size.height()));
        const qreal r = 4 + random.bounded(8.0);
        QPainterPath star;
        // Ten points sit 36 degrees apart, alternating between the outer radius r and the inner
        // radius 0.42r. They start at -90 degrees, so the first tip points straight up and the
        // result is a five-pointed star.
        for (int k = 0; k < 10; ++k) {
            const qreal angle = k * std::numbers::pi / 5 - std::numbers::pi / 2;
            const qreal radius = k % 2 == 0 ? r : r * 0.42;
            const QPointF point = at + QPointF(std::cos(angle), std::sin(angle)) * radius;
            k == 0 ? star.moveTo(point) : star.lineTo(point);
        }
        star.closeSubpath();
        p.setBrush(QColor(0xff, 0xf0, 0xb0, 200));
        p.drawPath(star);
    }
}

}  // namespace

// Each entry gives the category, the picture size in pixels and the window rectangle in those
// pixels. paint, picturePath and rectPlist all read this one list.
const QList<SceneArt::Scene>& SceneArt::scenes() {
    // A tall window, a wide one and a square one, each well inside its picture.
    static const QList<Scene> table = {
        {QStringLiteral("card"), QSize(598, 800), QRectF(69, 96, 460, 560)},
        {QStringLiteral("classic"), QSize(598, 440), QRectF(58, 58, 482, 324)},
        {QStringLiteral("holiday"), QSize(598, 598), QRectF(99, 99, 400, 400)},
    };
    return table;
}

QString SceneArt::picturePath(const Scene& scene) {
    // Both %1 placeholders take the category, so "classic" becomes
    // "Scene/classic/598/classic_scene1.png". The 598 folder is fixed even though the heights
    // differ.
    return QStringLiteral("Scene/%1/598/%1_scene1.png").arg(scene.category);
}

QImage SceneArt::paint(const Scene& scene) {
    QImage image(scene.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF size(scene.size);
    // Hashing the category gives each ornament its own random sequence without any extra table.
    const quint32 seed = qHash(scene.category);
    if (scene.category == QLatin1String("card")) {
        paintCard(p, size, seed);
    } else if (scene.category == QLatin1String("classic")) {
        paintClassic(p, size, seed);
    } else {
        paintHoliday(p, size, seed);
    }
    // A soft shadow inside the window's edge, then the window itself cleared.
    p.setPen(QPen(QColor(0, 0, 0, 90), 6));
    p.setBrush(Qt::NoBrush);
    // The 6-wide pen is centred 3 pixels outside the window, so the dark band runs from the
    // window's edge out to 6 pixels beyond it.
    p.drawRect(scene.window.adjusted(-3, -3, 3, 3));
    // Clear mode sets the covered pixels to zero alpha whatever the brush is. Antialiasing is
    // turned off so the window's whole-pixel edges are cleared completely, with no partly
    // transparent pixels left.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(scene.window, Qt::transparent);
    // Painting must end before the image is returned, so that all drawing is finished.
    p.end();
    return image;
}

// Under each category key goes an array holding one array of four reals: x, y, width, height. For
// example, card gives 69, 96, 460, 560. The DOCTYPE text is the standard property-list header.
QByteArray SceneArt::rectPlist() {
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const Scene& scene : scenes()) {
        xml += "\t<key>" + scene.category.toUtf8() + "</key>\n\t<array>\n\t\t<array>\n";
        for (const qreal value :
             {scene.window.x(), scene.window.y(), scene.window.width(), scene.window.height()}) {
            xml += "\t\t\t<real>" + QByteArray::number(value) + "</real>\n";
        }
        xml += "\t\t</array>\n\t</array>\n";
    }
    xml += "</dict>\n</plist>\n";
    return xml;
}

bool SceneArt::write(const QString& packageDir, QStringList* errors) {
    const QDir package(packageDir);
    bool ok = true;
    // Each file goes through a fixed sequence: create the parent directories, open, run the
    // writer, commit. QSaveFile writes to a temporary file and only replaces the target on commit,
    // so a failure at any step leaves the old file in place. That failure adds the full path to
    // errors and sets ok to false.
    const auto save = [&](const QString& relative, const auto& writeTo) {
        const QString full = package.filePath(relative);
        QSaveFile file(full);
        if (!QDir().mkpath(QFileInfo(full).path()) || !file.open(QIODevice::WriteOnly) ||
            !writeTo(file) || !file.commit()) {
            errors->append(QStringLiteral("%1: cannot be written").arg(full));
            ok = false;
        }
    };
    for (const Scene& scene : scenes()) {
        save(picturePath(scene),
             [&scene](QSaveFile& file) { return QImageWriter(&file, "png").write(paint(scene)); });
    }
    // The write counts as good only if every byte of the property list was written.
    save(QStringLiteral("SceneRect.plist"),
         [](QSaveFile& file) { return file.write(rectPlist()) == rectPlist().size(); });
    return ok;
}

/*
 * Makes a fixed list of seeded random pictures, each in a different format or memory layout, and
 * reports where two pictures first differ. A fixed seed per picture means the same call draws the
 * same numbers again, so a failure can be repeated.
 */
#include "EffectPictures.h"

#include <QString>

#include <cstring>
#include <memory>
#include <random>

namespace testsupport {

namespace {

// Every pixel random, alpha included when `transparent` (a third of them fully clear).
QImage randomPicture(int width, int height, unsigned seed, bool transparent) {
    // Each picture has its own seed, so adding or changing one picture leaves the others' pixels
    // as they were.
    std::mt19937 random(seed);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Example: at (1,2) x+y is 3, so the pixel is fully clear; at (1,1) its alpha is drawn
            // from the generator before the three colour channels.
            const int alpha = !transparent ? 255 : (x + y) % 3 == 0 ? 0 : int(random() % 256);
            row[x] = qRgba(int(random() % 256), int(random() % 256), int(random() % 256), alpha);
        }
    }
    return image;
}

}  // namespace

std::vector<EffectPicture> effectPictures(bool large) {
    std::vector<EffectPicture> pictures;
    pictures.push_back(
        {"OpaqueRgb32", randomPicture(97, 61, 1, false).convertToFormat(QImage::Format_RGB32)});
    // The spare byte of RGB32 words is not always 255 in memory; converting makes it so.
    QImage spare = randomPicture(45, 20, 2, false).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < spare.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(spare.scanLine(y));
        for (int x = 0; x < spare.width(); ++x) {
            // Clearing the top byte keeps the colour but sets the spare byte to zero, which a
            // reader of RGB32 must ignore.
            row[x] &= 0x00ffffffu;
        }
    }
    pictures.push_back({"Rgb32WithZeroSpareByte", spare});
    pictures.push_back(
        {"PremultipliedTransparent",
         randomPicture(37, 23, 3, true).convertToFormat(QImage::Format_ARGB32_Premultiplied)});
    pictures.push_back({"StraightAlpha", randomPicture(33, 17, 4, true)});
    pictures.push_back(
        {"Rgb888OddWidth", randomPicture(35, 19, 5, false).convertToFormat(QImage::Format_RGB888)});
    QImage retina =
        randomPicture(203, 151, 6, true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A ratio of 2 keeps the pixel size but halves the logical size, for paths that scale by
    // devicePixelRatio.
    retina.setDevicePixelRatio(2);
    pictures.push_back({"RatioTwo", retina});
    // Rows 24 bytes longer than the pixels, over memory the picture does not own.
    static const QImage wide =
        randomPicture(71, 13, 7, true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // This QImage neither owns nor copies the bits; it reads them through wide's bytesPerLine.
    pictures.push_back({"LongRows", QImage(wide.constBits(), 65, 13, wide.bytesPerLine(),
                                           QImage::Format_ARGB32_Premultiplied)});
    if (large) {
        // 1601 by 1400 is 2,241,400 pixels, above two million, with an odd width.
        pictures.push_back(
            {"SplitOverThreads",
             randomPicture(1601, 1400, 8, false).convertToFormat(QImage::Format_RGB32)});
    }
    return pictures;
}

std::string firstPixelDifference(const QImage& ours, const QImage& theirs) {
    // Format is compared too, so the same pixels in RGB32 and in ARGB32 still count as different.
    if (ours.size() != theirs.size() || ours.format() != theirs.format()) {
        return "size or format differs";
    }
    // Counts only the bytes of the pixels and not bytesPerLine, so padding past the width is never
    // compared. depth/8 is 4 for the 32-bit formats and 3 for RGB888.
    const auto rowBytes = std::size_t(ours.width()) * std::size_t(ours.depth() / 8);
    for (int y = 0; y < ours.height(); ++y) {
        // Equal bytes are equal pixels; only a row that differs is read pixel by pixel.
        if (std::memcmp(ours.constScanLine(y), theirs.constScanLine(y), rowBytes) == 0) {
            continue;
        }
        for (int x = 0; x < ours.width(); ++x) {
            if (ours.pixel(x, y) != theirs.pixel(x, y)) {
                // The hex is padded to 8 digits with spaces, the default fill of QString::arg.
                return QStringLiteral("at %1,%2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(ours.pixel(x, y), 8, 16)
                    .arg(theirs.pixel(x, y), 8, 16)
                    .toStdString();
            }
        }
    }
    return {};
}

}  // namespace testsupport

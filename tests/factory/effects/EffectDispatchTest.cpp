/*
 * Drives EffectDispatch, which maps an effect name to the function that makes its picture, and
 * checks it against the package catalogue and against the effect functions called directly. Every
 * input comes from photo, so no effect sees one flat colour, and results are compared by pixels
 * or, for pass-through names, by cacheKey. getResultImageInCurrentEffect answers an empty
 * optional, with a log line where shown, when the name has no function, the input is null or a
 * package file is missing; otherwise the picture keeps the input's size. effectNames and hasEffect
 * must agree with what the dispatcher accepts, as the catalogue and near-miss tests check.
 */
#include "factory/effects/EffectDispatch.h"

#include <QPainter>
#include <QSet>

#include <functional>

#include <gtest/gtest.h>

#include "factory/effects/EffectCatalogue.h"
#include "factory/effects/MaskEffects.h"
#include "factory/effects/NeighbourhoodEffects.h"
#include "factory/effects/PixelEffects.h"
#include "shell/image/ImageFiles.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/TemporaryPackage.h"

namespace {

// A picture with gradients and shapes, so no effect sees only one colour.
QImage photo(int width, int height) {
    // Every pixel is painted by the gradient first, then a red ellipse covers part of it; at 40 x
    // 30 the ellipse spans 8 to 24 across and 9 to 24 down.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(20, 90, 200));
    gradient.setColorAt(1, QColor(240, 200, 40));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(200, 30, 60));
    painter.drawEllipse(QRectF(width * 0.2, height * 0.3, width * 0.4, height * 0.5));
    return image;
}

bool samePixels(const QImage& a, const QImage& b) {
    // Both sides go to ARGB32 first, so a result in a different but equivalent format still
    // matches; differing sizes fail at once.
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

class EffectDispatchTest : public testsupport::PlatformTest {};

// Landscape past the small-mask limit and a small portrait picture, so both mask size classes
// and the turned colour masks are used.
TEST_F(EffectDispatchTest, EveryCatalogueNameGivesAPictureOfTheInputSize) {
    // Names come from the real package catalogue, so a name added there is tested here without
    // touching this file.
    const QStringList names = EffectCatalogue::loadFromPackage().allNames();
    ASSERT_FALSE(names.isEmpty());
    for (const QSize size : {QSize(301, 207), QSize(97, 150)}) {
        const QImage image = photo(size.width(), size.height());
        for (const QString& name : names) {
            SCOPED_TRACE(QStringLiteral("%1 at %2 x %3")
                             .arg(name)
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            // A fresh capture per name, so a line logged by one effect is charged to that effect
            // only.
            LogCapture log;
            const std::optional<QImage> result =
                EffectDispatch::getResultImageInCurrentEffect(image, name);
            EXPECT_TRUE(result.has_value()) << log.lines().join("\n").toStdString();
            EXPECT_EQ(result.value_or(QImage()).size(), size);
            // A working effect must log nothing at all, not even a warning.
            EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join("\n").toStdString();
        }
    }
}

TEST_F(EffectDispatchTest, CatalogueListsEveryWiredNameAndNothingElse) {
    const QStringList listed = EffectCatalogue::loadFromPackage().allNames();
    const QStringList wired = EffectDispatch::effectNames();
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()),
              QSet<QString>(wired.begin(), wired.end()));
    // Equal sets with unequal sizes can only mean one side repeats a name.
    EXPECT_EQ(listed.size(), wired.size()) << "a name is listed twice";
}

TEST_F(EffectDispatchTest, NormalAndANullNameAnswerTheInputItself) {
    const QImage image = photo(40, 30);
    for (const QString& name : {QStringLiteral("Normal"), QString()}) {
        const std::optional<QImage> result =
            EffectDispatch::getResultImageInCurrentEffect(image, name);
        ASSERT_TRUE(result.has_value());
        // The same cacheKey means the input itself is handed back, not a copy made by running an
        // effect; a null name takes the same path as Normal.
        EXPECT_EQ(result->cacheKey(), image.cacheKey());
    }
}

TEST_F(EffectDispatchTest, NamesThatMapToNothingAnswerNoImage) {
    const QImage image = photo(40, 30);
    // The four names without a function, then near misses: names are compared exactly.
    for (const char* name :
         {"Brush Strokes", "Color Reprint", "Overburn Reprint", "Abstract Contours", "normal",
          " Normal", "Sepia ", "black&white", "Black&amp;White", ""}) {
        SCOPED_TRACE(name);
        // Both the dispatcher and hasEffect must refuse each name; Black&amp;White shows that
        // names are matched after entity decoding, not as XML text.
        EXPECT_FALSE(EffectDispatch::getResultImageInCurrentEffect(image, QString::fromUtf8(name))
                         .has_value());
        EXPECT_FALSE(EffectDispatch::hasEffect(QString::fromUtf8(name)));
    }
}

// Each family's first and last name, against the direct call with the argument it must get.
TEST_F(EffectDispatchTest, NamesPassTheirFunctionsTheRightArguments) {
    // The overlay names below are built for width 301, this picture's width, so the dispatcher
    // must choose overlays by the input's width.
    const QImage image = photo(301, 207);
    const QSize size = image.size();
    const QImage none;
    // Each name paired with the call it must equal pixel for pixel; the lambdas capture image and
    // size by reference and run only inside the loop below, while both are alive.
    const struct {
        const char* name;
        std::function<QImage()> direct;
    } cases[] = {
        {"Lomo",
         [&] { return filter(image, 1, loadImageFromResource(filterOverlayName(1, 301))); }},
        {"Magic Hour",
         [&] { return filter(image, 3, loadImageFromResource(filterOverlayName(3, 301))); }},
        {"Cross Process", [&] { return filter(image, 4); }},
        {"Groovy Lo-Fi", [&] { return filter(image, 7); }},
        {"Ice Blue", [&] { return getColorTemperature(image, 1); }},
        {"Burn Yellow", [&] { return getColorTemperature(image, 9); }},
        {"Hue Red", [&] { return getHUEImage(image, 0); }},
        {"Hue Goldenrod", [&] { return getHUEImage(image, 8); }},
        {"Pixelate", [&] { return getPixelateImage(image, 20.0f); }},
        {"Vintage",
         [&] { return getVintage(image, 1, loadImageFromResource(vintageMaskName(1, size))); }},
        {"Ancient Canvas",
         [&] { return getVintage(image, 6, loadImageFromResource(vintageMaskName(6, size))); }},
        {"Big Circle",
         [&] { return getVignette(image, 1, loadImageFromResource(vignetteMaskName(1, size))); }},
        {"Mid Square W",
         [&] { return getVignette(image, 10, loadImageFromResource(vignetteMaskName(10, size))); }},
        {"Rainbow 1",
         [&] { return getColorsWithMask(image, loadImageFromResource(colorsMaskName(1, size))); }},
        {"Sunlight Spots",
         [&] { return getColorsWithMask(image, loadImageFromResource(colorsMaskName(4, size))); }},
        {"Old TV",
         [&] { return getOldTVImage(image, loadImageFromResource(oldTVMaskName(size))); }},
        {"Vertical Left", [&] { return getSymmetryImage(image, 0); }},
        {"Triangle 4", [&] { return getSymmetryImage(image, 11); }},
        {"Bumpmapping", [&] { return getCarveImage(image); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::optional<QImage> result =
            EffectDispatch::getResultImageInCurrentEffect(image, QString::fromUtf8(test.name));
        EXPECT_TRUE(result.has_value());
        // direct() runs after the dispatcher and loads the same package files; a failed dispatch
        // yields a null image here, which fails the comparison.
        EXPECT_TRUE(samePixels(result.value_or(QImage()), test.direct()));
    }
}

// An effect that cannot make its picture must not hand back an empty one in place of the photo.
TEST_F(EffectDispatchTest, NoPictureIsReportedAndLoggedNeverAnEmptyImage) {
    {
        LogCapture log;
        // A null input fails even for Normal, which for a real picture returns the input
        // unchanged.
        EXPECT_FALSE(EffectDispatch::getResultImageInCurrentEffect(QImage(), "Normal").has_value());
        EXPECT_FALSE(
            EffectDispatch::getResultImageInCurrentEffect(QImage(), "Solarize").has_value());
        EXPECT_TRUE(log.contains("was given no picture"));
    }
    // While this empty package exists, every package file is missing, so effects that load a mask,
    // an overlay or another file cannot make their picture.
    const testsupport::TemporaryPackage emptyPackage;
    ASSERT_TRUE(emptyPackage.isValid());
    const QImage image = photo(301, 207);
    for (const char* name : {"Big Circle", "Lomo", "Old TV", "Rainbow 2", "Grayscale"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_FALSE(EffectDispatch::getResultImageInCurrentEffect(image, name).has_value());
        // Two lines for each name: the missing file, then the effect named in quotes as yielding
        // no picture.
        EXPECT_TRUE(log.contains("is missing from the package"));
        EXPECT_TRUE(log.contains(QStringLiteral("\"%1\" yielded no picture").arg(name)));
    }
    // Effects that need no package file still work.
    EXPECT_TRUE(EffectDispatch::getResultImageInCurrentEffect(image, "Blur").has_value());
}

}  // namespace

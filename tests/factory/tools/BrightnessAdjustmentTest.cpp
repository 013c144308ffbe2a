/*
 * Checks the brightness tool's channel tables at chosen settings, then adjustedImage on an HSV
 * copy and adjustedPicture on a whole picture. Each image test starts from samplePicture or a
 * generated gradient. The first panel's outcome is compared with an OpenCV HSV round trip. The
 * colour balance is compared pixel by pixel against its tables applied over the first panel's
 * result.
 */
#include "factory/tools/BrightnessAdjustment.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include "factory/effects/OpenCvBridge.h"
#include "support/OpenCvViews.h"

namespace {

using testsupport::matOf;
using testsupport::rowsOf;

// A small picture (wider than the conversions' vector blocks, with an odd tail) with every kind of
// pixel the tables treat differently: greys, saturated and pale colours, dark and bright.
QImage samplePicture() {
    QImage image(67, 23, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(0, 0, 0),       qRgb(255, 255, 255), qRgb(128, 128, 128),
                            qRgb(200, 30, 40),   qRgb(30, 200, 90),   qRgb(40, 60, 220),
                            qRgb(250, 240, 200), qRgb(60, 50, 40)};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The index (x + 3y) % 8 shifts each row by three colours, so over eight rows every
            // column meets all eight colours; for example column 0 is black in row 0 and (200, 30,
            // 40) in row 1.
            image.setPixel(x, y, colours[(x + y * 3) % 8]);
        }
    }
    return image;
}

TEST(BrightnessTablesTest, MatchTheToolsRoundingAtKnownValues) {
    struct Entry {
        const char* what;
        ChannelTable table;
        int index;
        int expected;
    };
    // Each entry carries its own label so that SCOPED_TRACE names the failing case instead of only
    // an index.
    const Entry entries[] = {
        {"saturation 1.0 adds 127.5, truncated", saturationTable(1.0F), 0, 127},
        {"saturation 1.0 saturates", saturationTable(1.0F), 200, 255},
        {"saturation 0.0 removes 128 or less", saturationTable(0.0F), 128, 0},
        {"saturation 0.0 keeps the excess", saturationTable(0.0F), 200, 72},
        {"brightness 1.0 doubles", brightnessTable(1.0F), 100, 200},
        {"brightness 1.0 at 128 reaches 255", brightnessTable(1.0F), 128, 255},
        {"brightness 0.0 is black", brightnessTable(0.0F), 255, 0},
        {"brightness 0.75", brightnessTable(0.75F), 100, 150},
        {"contrast 0.0 maps 0 to 190", contrastTable(0.0F).value(), 0, 190},
        {"contrast 0.0 maps 255 to 62", contrastTable(0.0F).value(), 255, 62},
        {"contrast 1/6 is flat grey", contrastTable(1.0F / 6.0F).value(), 0, 127},
        {"contrast 1/6 is flat grey above", contrastTable(1.0F / 6.0F).value(), 255, 127},
        {"contrast 1.0 spreads the dark", contrastTable(1.0F).value(), 60, 0},
        {"contrast 1.0 spreads the light", contrastTable(1.0F).value(), 200, 255},
        {"cyan-red 1.0 adds 127", colourBalanceTable(1.0F), 100, 227},
        {"cyan-red 0.0 takes 128 to 0", colourBalanceTable(0.0F), 128, 0},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.what);
        EXPECT_EQ(entry.table[static_cast<size_t>(entry.index)], entry.expected);
    }
    // At 0.5 the saturation, brightness and colour balance tables must be the identity over all
    // 256 indices; ASSERT stops at the first mismatch rather than reporting hundreds of failures.
    for (int i = 0; i < 256; ++i) {
        const auto at = static_cast<size_t>(i);
        ASSERT_EQ(saturationTable(0.5F)[at], i);
        ASSERT_EQ(brightnessTable(0.5F)[at], i);
        ASSERT_EQ(colourBalanceTable(0.5F)[at], i);
    }
    // Contrast at 0.5 gives no table at all, rather than an identity table.
    EXPECT_FALSE(contrastTable(0.5F).has_value());
}

TEST(AdjustedImageTest, NeutralSettingsGiveTheHsvRoundTrip) {
    const QImage picture = samplePicture();
    // The HSV copy must match, with a largest difference of 0, what cvtColor gives from the
    // converted RGB copy. Default settings must then reproduce exactly that HSV round trip back to
    // RGB.
    const ThreeChannelImage hsv = makeHsvCopy(picture);
    const ThreeChannelImage rgbCopy = CreateIplImageFromUIImage(picture);
    cv::Mat separate;
    cv::cvtColor(matOf(rgbCopy), separate, cv::COLOR_RGB2HSV);
    ASSERT_EQ(cv::norm(matOf(hsv), separate, cv::NORM_INF), 0.0);
    cv::Mat rgb;
    cv::cvtColor(matOf(hsv), rgb, cv::COLOR_HSV2RGB);
    const QImage shown = adjustedImage(hsv, BrightnessSettings{});
    EXPECT_EQ(shown, UIImageFromIplImage(rowsOf(rgb)));
    EXPECT_EQ(shown.size(), picture.size());
    // An empty HSV image yields a null picture.
    EXPECT_TRUE(adjustedImage(ThreeChannelImage(), BrightnessSettings{}).isNull());
}

TEST(AdjustedImageTest, ComposesTheFirstPanelThenTheColourBalance) {
    const ThreeChannelImage hsv = makeHsvCopy(samplePicture());
    BrightnessSettings first;
    first.saturationValue = 0.8F;
    first.brightnessValue = 0.7F;
    first.contrastValue = 0.6F;
    BrightnessSettings both = first;
    both.greenToRedValue = 0.9F;
    both.magentaToGreenValue = 0.2F;
    both.yellowToBlueValue = 0.6F;

    // The colour balance of both is applied over the first panel's picture, not instead of it.
    const QImage firstOnly = adjustedImage(hsv, first);
    const QImage composed = adjustedImage(hsv, both);
    // Each channel of the combined result must equal its balance table applied to the same channel
    // of the first-panel-only picture, so the balance runs after the first panel.
    const ChannelTable red = colourBalanceTable(both.greenToRedValue);
    const ChannelTable green = colourBalanceTable(both.magentaToGreenValue);
    const ChannelTable blue = colourBalanceTable(both.yellowToBlueValue);
    ASSERT_EQ(composed.size(), firstOnly.size());
    for (int y = 0; y < composed.height(); ++y) {
        for (int x = 0; x < composed.width(); ++x) {
            const QRgb under = firstOnly.pixel(x, y);
            const QRgb over = composed.pixel(x, y);
            ASSERT_EQ(qRed(over), red[static_cast<size_t>(qRed(under))]) << x << "," << y;
            ASSERT_EQ(qGreen(over), green[static_cast<size_t>(qGreen(under))]) << x << "," << y;
            ASSERT_EQ(qBlue(over), blue[static_cast<size_t>(qBlue(under))]) << x << "," << y;
        }
    }

    // With the first panel neutral, the pass is the colour balance alone.
    BrightnessSettings colourOnly;
    // Only the red balance moves; green and blue stay at their defaults. Pixel (3, 0) is colour
    // index 3, (200, 30, 40), so its red goes through the table and its green must come back
    // unchanged from the round trip.
    colourOnly.greenToRedValue = both.greenToRedValue;
    cv::Mat rgb;
    cv::cvtColor(matOf(hsv), rgb, cv::COLOR_HSV2RGB);
    const QImage roundTrip = UIImageFromIplImage(rowsOf(rgb));
    const QImage balanced = adjustedImage(hsv, colourOnly);
    EXPECT_EQ(qRed(balanced.pixel(3, 0)), red[static_cast<size_t>(qRed(roundTrip.pixel(3, 0)))]);
    EXPECT_EQ(qGreen(balanced.pixel(3, 0)), qGreen(roundTrip.pixel(3, 0)));
}

TEST(AdjustedImageTest, ZeroBrightnessIsBlackAndZeroSaturationIsGrey) {
    const ThreeChannelImage hsv = makeHsvCopy(samplePicture());
    BrightnessSettings dark;
    dark.brightnessValue = 0.0F;
    const QImage black = adjustedImage(hsv, dark);
    BrightnessSettings pale;
    pale.saturationValue = 0.0F;
    const QImage grey = adjustedImage(hsv, pale);
    for (int x = 0; x < black.width(); ++x) {
        EXPECT_EQ(black.pixel(x, 0), qRgb(0, 0, 0));
        // Saturations of 128 or less lose all colour.
        const QRgb p = grey.pixel(x, 0);
        // This skips the three saturated colours. Their HSV saturation is above 128; (200, 30,
        // 40), for instance, has (200 - 30) / 200 * 255 = 216. The saturation 0.0 table keeps the
        // excess over 128, so those pixels stay coloured. The pale (250, 240, 200) has a
        // saturation near 51, so it does turn grey.
        if (qRed(samplePicture().pixel(x, 0)) != 200 &&
            qGreen(samplePicture().pixel(x, 0)) != 200 &&
            qBlue(samplePicture().pixel(x, 0)) != 220) {
            EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x;
        }
    }
}

}  // namespace

namespace {

// At 150 rows the picture spans several bands, so the banded pass must agree exactly with the
// whole-image pass, including at band edges.
TEST(AdjustedPictureTest, BandsGiveExactlyTheWholePicturesPass) {
    BrightnessSettings settings;
    settings.saturationValue = 0.3F;
    settings.brightnessValue = 0.65F;
    settings.contrastValue = 0.4F;
    settings.yellowToBlueValue = 0.8F;
    // Taller than several bands, with a short last band; in the formats photos come in.
    QImage tall(67, 150, QImage::Format_RGB32);
    for (int y = 0; y < tall.height(); ++y) {
        for (int x = 0; x < tall.width(); ++x) {
            tall.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5) % 256, (x * y) % 256));
        }
    }
    // The same settings are run on three pixel formats, and each must give the same result as
    // building the HSV copy and adjusting it.
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
        SCOPED_TRACE(static_cast<int>(format));
        const QImage picture = tall.convertToFormat(format);
        EXPECT_EQ(adjustedPicture(picture, settings),
                  adjustedImage(makeHsvCopy(picture), settings));
    }
    // A null picture gives a null result.
    EXPECT_TRUE(adjustedPicture(QImage(), settings).isNull());
}

}  // namespace

#include "factory/tools/DistortEAGLView.h"

#include <QRandomGenerator>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

// Every pixel different from its neighbours, so a sample taken one texel off shows.
QImage noise(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = 0xff000000u | (random.generate() & 0xffffffu);
        }
    }
    return image;
}

// The largest difference of one channel between two pictures of the same size; -1 otherwise.
int maxDifference(const QImage& a, const QImage& b, const QRect& area = {}) {
    if (a.size() != b.size()) {
        return -1;
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    const QRect box = area.isNull() ? x.rect() : area;
    int worst = 0;
    for (int row = box.top(); row <= box.bottom(); ++row) {
        for (int column = box.left(); column <= box.right(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
}

class DistortEAGLViewTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        DistortGLContext::simulateFailure(std::nullopt);
        PlatformTest::TearDown();
    }

    // A view the size of the picture, with the picture as its texture.
    static std::unique_ptr<DistortEAGLView> viewShowing(const QImage& picture,
                                                        const RendererCaps* caps = nullptr) {
        auto view = std::make_unique<DistortEAGLView>(QRectF(QPointF(0, 0), picture.size()));
        if (caps) {
            view->setRenderer(*caps);
        }
        EXPECT_TRUE(view->isReady());
        EXPECT_TRUE(view->loadImageTexture(picture));
        return view;
    }
};

// With no warp the picture comes back as it went in: in the view, at full size, and from several
// contexts that draw in turn.
TEST_F(DistortEAGLViewTest, AnIdentityMeshReadsBackTheInput) {
    const QImage first = noise(320, 240, 1);
    const QImage second = noise(256, 256, 2);
    const auto a = viewShowing(first);
    const auto b = viewShowing(second);
    a->refreshPower(0);
    b->refreshPower(0);
    EXPECT_LE(maxDifference(a->getCurrentLayerImage(), first), 1);
    EXPECT_LE(maxDifference(b->getCurrentLayerImage(), second), 1);
    // The larger one is drawn and read in two bands.
    for (const QSize size : {QSize(1201, 901), QSize(1500, 1500)}) {
        const QImage big = noise(size.width(), size.height(), 3);
        EXPECT_LE(maxDifference(a->getBigImage(big), big), 1) << size.width();
    }
    a->refreshPower(0);
    EXPECT_LE(maxDifference(a->getCurrentLayerImage(), first), 1);
}

// A thin red ring about the centre moves outward under a bulge; far from the centre nothing
// changes, in the view and at full size alike.
TEST_F(DistortEAGLViewTest, ABulgeMovesThePatternOutwardAndLeavesTheRestAlone) {
    const QSize size(256, 256);
    const QPointF centre(96, 128);
    constexpr qreal kRadius = 80;
    constexpr int kRing = 30;
    QImage picture = noise(size.width(), size.height(), 4);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const qreal d = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
            if (std::abs(d - kRing) < 1.5) {
                picture.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    const auto view = viewShowing(picture);
    view->distortRenderer()->setPower(1);
    view->refreshWithOperationRadius(centre, kRadius);
    const QImage bigSource = picture.scaled(size * 2);
    for (const QImage& warped : {view->getCurrentLayerImage(), view->getBigImage(bigSource)}) {
        ASSERT_FALSE(warped.isNull());
        const qreal scale = warped.width() / qreal(size.width());
        // The ring's crossing of the centre's row, to the right of the centre, lies further out.
        const int row = static_cast<int>(centre.y() * scale);
        int ringAt = -1;
        for (int x = static_cast<int>(centre.x() * scale); x < warped.width(); ++x) {
            if (warped.pixel(x, row) == qRgb(255, 0, 0)) {
                ringAt = x;
                break;
            }
        }
        EXPECT_GT(ringAt / scale - centre.x(), kRing + 5);
        EXPECT_LT(ringAt / scale - centre.x(), kRadius);
        // Beyond the radius and the cells it touches, every pixel is the picture's own.
        const QImage expected = scale == 1 ? picture : bigSource;
        const qreal untouched = (kRadius + std::hypot(16, 16)) * scale;
        int changed = 0;
        for (int y = 0; y < warped.height(); ++y) {
            for (int x = 0; x < warped.width(); ++x) {
                if (std::hypot(x + 0.5 - centre.x() * scale, y + 0.5 - centre.y() * scale) >
                        untouched &&
                    warped.pixel(x, y) != expected.pixel(x, y)) {
                    ++changed;
                }
            }
        }
        EXPECT_EQ(changed, 0);
    }
}

// A driver without non-power-of-two textures or BGRA uploads gets a padded, swapped texture; the
// picture still fills the view exactly, with no padding showing and no squeeze.
TEST_F(DistortEAGLViewTest, ANonPowerOfTwoPictureRoundTripsThroughAPaddedTexture) {
    const QImage picture = noise(300, 200, 5);
    RendererCaps plain;
    plain.maxTextureSize = 4096;
    const auto view = viewShowing(picture, &plain);
    EXPECT_EQ(view->input().wide, 512);
    EXPECT_EQ(view->input().high, 256);
    EXPECT_FLOAT_EQ(view->input().s, 300.0f / 512);
    EXPECT_FLOAT_EQ(view->input().t, 200.0f / 256);
    view->refreshPower(0);
    EXPECT_LE(maxDifference(view->getCurrentLayerImage(), picture), 1);
    const QImage big = noise(601, 401, 6);
    EXPECT_LE(maxDifference(view->getBigImage(big), big), 1);
}

TEST_F(DistortEAGLViewTest, DrawsAtTheContentScale) {
    const QImage picture = noise(160, 120, 7);
    DistortEAGLView view(QRectF(0, 0, 160, 120));
    view.setContentScaleFactor(2);
    ASSERT_TRUE(view.loadImageTexture(picture.scaled(320, 240)));
    view.refreshPower(0);
    const QImage frame = view.getCurrentLayerImage();
    EXPECT_EQ(frame.size(), QSize(320, 240));
    EXPECT_EQ(frame.devicePixelRatio(), 2);
    EXPECT_LE(maxDifference(frame, picture.scaled(320, 240)), 1);
}

// Each step that can fail is reported with its name and a log line; nothing is handed out as a
// picture after it.
TEST_F(DistortEAGLViewTest, AFailedStepIsReportedAndYieldsNoPicture) {
    const QImage picture = noise(64, 48, 8);
    for (const DistortGLStep step :
         {DistortGLStep::Context, DistortGLStep::Texture, DistortGLStep::ReadBack}) {
        SCOPED_TRACE(static_cast<int>(step));
        LogCapture log;
        DistortGLContext::simulateFailure(step);
        DistortEAGLView view(QRectF(0, 0, 64, 48));
        QSignalSpy failures(&view, &DistortEAGLView::renderFailed);
        EXPECT_FALSE(view.loadImageTexture(picture));
        EXPECT_EQ(view.lastFailure(), step);
        EXPECT_GE(failures.count(), 1);
        EXPECT_TRUE(view.getCurrentLayerImage().isNull());
        EXPECT_TRUE(view.getBigImage(picture).isNull());
        EXPECT_TRUE(log.contains(QStringLiteral("Error:")));
        DistortGLContext::simulateFailure(std::nullopt);
    }
}

// A full-size rendering that fails goes to the delegate as a failure, never as a picture.
TEST_F(DistortEAGLViewTest, AFullSizeRequestAnswersItsDelegateLater) {
    struct Delegate : SaveImageDelegate {
        void bigImageSaved(const QImage& image) override { saved.append(image); }
        void bigImageFailed() override { ++failures; }
        QList<QImage> saved;
        int failures = 0;
    } delegate;
    const QImage picture = noise(64, 48, 9);
    const auto view = viewShowing(picture);
    const QImage big = noise(130, 97, 10);
    view->requestBigImage(&delegate, big);
    EXPECT_TRUE(delegate.saved.isEmpty());
    testsupport::settle();
    ASSERT_EQ(delegate.saved.size(), 1);
    EXPECT_EQ(delegate.saved.first().size(), big.size());

    DistortGLContext::simulateFailure(DistortGLStep::ReadBack);
    view->requestBigImage(&delegate, big);
    testsupport::settle();
    EXPECT_EQ(delegate.saved.size(), 1);
    EXPECT_EQ(delegate.failures, 1);
}

}  // namespace

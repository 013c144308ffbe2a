#include "factory/scene/SceneLayout.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <QPainter>

namespace {

void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-3);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-3);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-3);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-3);
}

// A scene picture, its window, and the frames the rules give for it: the page (longer side 320),
// the placeholder over the window, and the zoomed picture and window as the scene opens.
struct WindowCase {
    std::string name;
    QSize picture;
    QRectF window;
    QSizeF page;
    QRectF placeholder;
    QRectF zoomedScene;
    QRectF zoomedWindow;
};

void PrintTo(const WindowCase& c, std::ostream* out) {
    *out << c.name;
}

class SceneWindowMappingTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(SceneWindowMappingTest, PagePlaceholderAndZoom) {
    const WindowCase& c = GetParam();
    const QSizeF page = SceneLayout::pageSize(c.picture);
    EXPECT_NEAR(page.width(), c.page.width(), 1e-3);
    EXPECT_NEAR(page.height(), c.page.height(), 1e-3);
    const QRectF pictureFrame(QPointF(0, 0), page);
    const QRectF placeholder = SceneLayout::windowFrame(pictureFrame, c.picture, c.window);
    expectRect(placeholder, c.placeholder);
    const SceneLayout::ZoomedFrames zoomed =
        SceneLayout::zoomedFrames(page, c.window, pictureFrame, placeholder);
    expectRect(zoomed.scene, c.zoomedScene);
    expectRect(zoomed.placeholder, c.zoomedWindow);
    // The zoomed picture still covers the whole page.
    EXPECT_LE(zoomed.scene.left(), 1e-3);
    EXPECT_LE(zoomed.scene.top(), 1e-3);
    EXPECT_GE(zoomed.scene.right(), page.width() - 1e-3);
    EXPECT_GE(zoomed.scene.bottom(), page.height() - 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneWindowMappingTest,
    ::testing::Values(
        // A tall window fills the page's height: k = 320 / 224, 4/7 points a pixel.
        WindowCase{"TallWindow", QSize(598, 800), QRectF(69, 96, 460, 560), QSizeF(239.2, 320),
                   QRectF(27.6, 38.4, 184, 224),
                   QRectF(-69 * 4.0 / 7, -96 * 4.0 / 7, 239.2 * 10 / 7, 3200.0 / 7),
                   QRectF(0, 0, 184 * 10.0 / 7, 320)},
        // A wide window at the bottom right corner fills the page's width; the picture would end
        // above the page's bottom, so it is pushed down to it and the window goes with it.
        WindowCase{"WideWindowAtTheCorner", QSize(600, 400), QRectF(300, 250, 300, 150),
                   QSizeF(320, 640.0 / 3), QRectF(160, 400.0 / 3, 160, 80),
                   QRectF(-320, 640.0 / 3 - 1280.0 / 3, 640, 1280.0 / 3),
                   QRectF(0, 640.0 / 3 - 160, 320, 160)},
        // A square window counts as high: it fills the page's height.
        WindowCase{"SquareWindow", QSize(400, 400), QRectF(100, 100, 200, 200), QSizeF(320, 320),
                   QRectF(80, 80, 160, 160), QRectF(-160, -160, 640, 640), QRectF(0, 0, 320, 320)}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

struct PhotoFitCase {
    std::string name;
    QSizeF photo;
    QRectF frame;
};

class ScenePhotoFitTest : public ::testing::TestWithParam<PhotoFitCase> {};

// The photo opens fitted into 280 x 340 about (160, 200), never enlarged.
TEST_P(ScenePhotoFitTest, PhotoOpensFitted) {
    expectRect(SceneLayout::photoFrame(GetParam().photo), GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(
    Photos, ScenePhotoFitTest,
    ::testing::Values(PhotoFitCase{"Portrait", QSizeF(1200, 1600), QRectF(32.5, 30, 255, 340)},
                      PhotoFitCase{"Landscape", QSizeF(1600, 1200), QRectF(20, 95, 280, 210)},
                      PhotoFitCase{"Small", QSizeF(100, 50), QRectF(110, 175, 100, 50)}),
    [](const ::testing::TestParamInfo<PhotoFitCase>& info) { return info.param.name; });

// The photo shows only through the scene's clear parts, white where neither covers, at the
// scene picture's own size.
TEST(SceneCompositeTest, PhotoBehindSceneOverWhite) {
    QImage scene(10, 10, QImage::Format_ARGB32_Premultiplied);
    scene.fill(Qt::red);
    QPainter painter(&scene);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(QRect(2, 2, 6, 6), Qt::transparent);
    painter.end();
    QImage photo(4, 4, QImage::Format_RGB32);
    photo.fill(Qt::blue);

    const QImage result = SceneLayout::composite(scene, photo, QRectF(0, 0, 5, 5));
    ASSERT_EQ(result.size(), QSize(10, 10));
    EXPECT_EQ(result.pixel(3, 3), qRgb(0, 0, 255));
    EXPECT_EQ(result.pixel(6, 6), qRgb(255, 255, 255));
    EXPECT_EQ(result.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(result.pixel(1, 1), qRgb(255, 0, 0));  // the photo lies there, under the scene
    EXPECT_TRUE(SceneLayout::composite(QImage(), photo, QRectF(0, 0, 5, 5)).isNull());
}

// Half-clear scene parts and a flattened photo's soft edges, at a rectangle off the pixel grid:
// every pixel is what drawing white, then the photo, then the scene over one another gives, and
// the picture is opaque (the working image's format).
TEST(SceneCompositeTest, SoftEdgesBlendAsDrawnOverWhite) {
    QImage scene(40, 30, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < scene.height(); ++y) {
        for (int x = 0; x < scene.width(); ++x) {
            scene.setPixelColor(x, y, QColor(200, 30, 10, x * 255 / (scene.width() - 1)));
        }
    }
    QImage photo(16, 12, QImage::Format_ARGB32_Premultiplied);
    photo.fill(QColor(20, 160, 40, 100));
    QPainter brush(&photo);
    brush.fillRect(QRect(4, 3, 8, 6), QColor(10, 20, 230));
    brush.end();
    const QRectF rect(3.5, 2.25, 27.3, 21.7);

    QImage expected(scene.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, photo);
    painter.drawImage(QPointF(0, 0), scene);
    painter.end();
    expected = expected.convertToFormat(QImage::Format_RGB32);

    const QImage result = SceneLayout::composite(scene, photo, rect);
    ASSERT_EQ(result.size(), scene.size());
    EXPECT_EQ(result.format(), QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            differing += result.pixel(x, y) != expected.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace

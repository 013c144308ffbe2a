#include "factory/tools/FacCutFrameView.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QTransform>

#include <numbers>

#include <gtest/gtest.h>

#include "platform/ui/Font.h"
#include "support/PlatformTest.h"

namespace {

using Text = FacCutFrameView::FrameText;

constexpr QRectF kCanvas(0, 0, 320, 480);

// The discs the frame draws at its corners and turn handles (radius 5 in a 2-point ring) and the
// squares at its sides' middles (12 points wide, turned with the frame), in the view.
QList<QPolygonF> handleAreas(const FacCutImageViewFrame& frame) {
    QList<QPolygonF> areas;
    auto disc = [&](const QPointF& upward) {
        QPainterPath path;
        path.addEllipse(frame.toScreen(upward), 5 + 2, 5 + 2);
        areas.append(path.toFillPolygon());
    };
    const auto& c = frame.cornerPoint();
    for (const QPointF& corner : c) {
        disc(corner);
    }
    for (const auto& handle : frame.rotateClipFramePoints()) {
        disc((handle[0] + handle[1] + handle[2] + handle[3]) / 4);
    }
    for (size_t i = 0; i < 4; ++i) {
        const QPointF middle = frame.toScreen((c[i] + c[(i + 1) % 4]) / 2);
        QTransform turned;
        turned.translate(middle.x(), middle.y());
        turned.rotate(-double(frame.clipFrameAngle()) * 180.0 / std::numbers::pi);
        areas.append(turned.map(QPolygonF(QRectF(-6, -6, 12, 12))));
    }
    return areas;
}

class FacCutFrameViewTest : public testsupport::PlatformTest {};
class FacCutFrameViewTurnTest : public testsupport::PlatformTest,
                                public ::testing::WithParamInterface<float> {};

// The texts are set in the size the 12-point system font gives the line "Cycling".
TEST_F(FacCutFrameViewTest, TextsUseTheLineHeightOfTheSmallSystemFont) {
    const qreal lineHeight =
        QFontMetricsF(platform::Font::systemFontOfSize(12)).boundingRect("Cycling").height();
    EXPECT_EQ(FacCutFrameView::textFont().pixelSize(), qRound(lineHeight));
}

// About the centre dot, above and below it: clear of every handle, at any turn.
TEST_P(FacCutFrameViewTurnTest, TheSizeAndAngleTextsKeepClearOfTheHandles) {
    FacCutFrameView view(kCanvas);
    FacCutImageViewFrame& frame = view.clipFrame();
    frame.setBackGroundRect(QRectF(10, 120, 300, 225));
    frame.setBackGroundImageSize(QSizeF(1200, 900));
    frame.clipRotate(GetParam());
    ASSERT_FALSE(frame.sizeText().isEmpty());
    for (const Text text : {Text::Size, Text::Angle}) {
        const QRectF drawn = view.textOutline(text).boundingRect();
        ASSERT_FALSE(drawn.isEmpty());
        for (const QPolygonF& handle : handleAreas(frame)) {
            const QPointF at = handle.boundingRect().center();
            EXPECT_TRUE(view.textOutline(text).intersected(handle).isEmpty())
                << (text == Text::Size ? "size" : "angle") << " text under the handle at ("
                << at.x() << ", " << at.y() << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Turns, FacCutFrameViewTurnTest,
                         ::testing::Values(0.0F, 30.0F, 90.0F, 200.0F), [](const auto& info) {
                             return "Degrees" + std::to_string(int(info.param));
                         });

}  // namespace

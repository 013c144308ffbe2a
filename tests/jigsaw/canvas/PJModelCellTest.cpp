/*
 * Checks PJModelCell, a cell whose outline path comes from a shared property. Its frame covers the
 * canvas, but only points inside the outline count as its own. Its edit session moves through
 * pick-up, drop target, swap and glide back, and ends either kept or restored. It also checks that
 * property changes are held off during edit mode and that a photo with a zero side is refused.
 */
#include "jigsaw/canvas/PJModelCell.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/ImageView.h"
#include "support/PlatformTest.h"

namespace {

// The path is held by a shared pointer, so the cell can keep the very path the caller built.
PJModelCellProperty polygonProperty(const QPolygonF& polygon) {
    auto path = std::make_shared<QPainterPath>();
    path->addPolygon(polygon);  // left open: containment closes it
    return PJModelCellProperty{std::move(path)};
}

// A solid 60 by 40 photo; its colour tells the photos apart after a swap.
QImage photo(QColor colour) {
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

class PJModelCellTest : public testsupport::PlatformTest {};

TEST_F(PJModelCellTest, CoversTheCanvasAndHoldsOnlyPointsOfItsOutline) {
    // A five-pointed star drawn in one stroke crosses itself; its centre is a hole under even-odd.
    QPolygonF star;
    // Each point steps 144 degrees round a circle of radius 100 about (120, 180), starting at the
    // top. Consecutive points therefore skip one and trace the pentagram.
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star << QPointF(120 + 100 * std::cos(a), 180 + 100 * std::sin(a));
    }
    PJModelCell cell;
    const PJModelCellProperty property = polygonProperty(star);
    cell.setProperty(&property);
    // The frame is the whole 240 by 360 canvas whatever the outline; only the image view is cut
    // down to the star's bounding box.
    EXPECT_EQ(cell.frame(), QRectF(0, 0, 240, 360));
    EXPECT_EQ(cell.imageView()->frame(), star.boundingRect());
    EXPECT_EQ(cell.property().path, property.path);  // shared, not copied

    const struct {
        QPointF point;
        bool inside;
    } points[] = {{{120, 180}, false},  // the pentagon in the middle
                  {{120, 95}, true},    // the top tip
                  {{30, 150}, true},    // the left tip
                  {{30, 300}, false},   // in the bounding box, outside the star
                  {{5, 5}, false}};
    // A touch at the same point must get the same answer as containsPoint, so touch routing uses
    // the outline too.
    for (const auto& [point, inside] : points) {
        EXPECT_EQ(cell.containsPoint(point), inside) << point.x() << "," << point.y();
        platform::Touch touch;
        touch.windowPoint = point;
        EXPECT_EQ(cell.respondsToTouch(touch), inside);
    }
}

TEST_F(PJModelCellTest, SwapThenCancelRestoresBothPhotosAndTheirPlacement) {
    PJModelCell a;
    PJModelCell b;
    const PJModelCellProperty left = polygonProperty(QRectF(0, 0, 120, 360));
    const PJModelCellProperty right = polygonProperty(QRectF(120, 0, 120, 360));
    a.setProperty(&left);
    b.setProperty(&right);
    const QImage red = photo(Qt::red);
    const QImage blue = photo(Qt::blue);
    a.setImage(red);
    b.setImage(blue);
    const QTransform zoomed = QTransform::fromScale(1.5, 1.5);
    a.imageView()->setViewTransform(zoomed);
    a.setOriginalTransform(zoomed);

    // beginEdit makes the cell itself the transform view, so a drag moves the whole cell, not the
    // photo inside it.
    for (PJModelCell* cell : {&a, &b}) {
        cell->beginEdit();
    }
    EXPECT_EQ(a.transformView(), &a);
    a.setEditState(PJModelCell::EditStatePickedUp);
    b.setEditState(PJModelCell::EditStateDropTarget);
    EXPECT_EQ(a.alpha(), 0.5);
    ASSERT_TRUE(b.hasFrameLayer());
    // Moves the picked-up cell 80 points right before the swap; the exchange must bring it back to
    // identity.
    a.setViewTransform(QTransform::fromTranslate(80, 0));
    exchangeModelCells(&a, &b);
    EXPECT_EQ(a.image(), blue);
    EXPECT_EQ(b.image(), red);
    EXPECT_EQ(a.viewTransform(), QTransform());  // glided back
    EXPECT_EQ(a.editState(), PJModelCell::EditStateNone);
    EXPECT_FALSE(b.hasFrameLayer());

    // Ending without save must undo the swap and bring back the zoom from before the session, the
    // image view as transform view, multi-touch and full opacity.
    for (PJModelCell* cell : {&a, &b}) {
        cell->endEditWithSave(false);
    }
    EXPECT_EQ(a.image(), red);
    EXPECT_EQ(b.image(), blue);
    EXPECT_EQ(a.imageView()->viewTransform(), zoomed);
    EXPECT_EQ(a.originalTransform(), zoomed);
    EXPECT_EQ(a.transformView(), a.imageView());
    EXPECT_TRUE(a.isMultipleTouchEnabled());
    EXPECT_EQ(a.alpha(), 1);
}

TEST_F(PJModelCellTest, SaveKeepsTheSwapAndDropOnNothingOnlyGlidesBack) {
    PJModelCell a;
    PJModelCell b;
    a.setImage(photo(Qt::red));
    b.setImage(photo(Qt::blue));
    a.beginEdit();
    b.beginEdit();
    a.setEditState(PJModelCell::EditStatePickedUp);
    a.setViewTransform(QTransform::fromTranslate(10, 10));
    // With no target the exchange only glides the cell back: it stays picked up and keeps its own
    // photo.
    exchangeModelCells(&a, nullptr);
    EXPECT_EQ(a.viewTransform(), QTransform());
    EXPECT_EQ(a.editState(), PJModelCell::EditStatePickedUp);
    EXPECT_EQ(a.image().pixelColor(0, 0), QColor(Qt::red));
    exchangeModelCells(&a, &b);
    a.endEditWithSave(true);
    b.endEditWithSave(true);
    EXPECT_EQ(a.image().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(b.image().pixelColor(0, 0), QColor(Qt::red));
    // A new session shows the pick-up again.
    a.beginEdit();
    a.setEditState(PJModelCell::EditStatePickedUp);
    EXPECT_EQ(a.alpha(), 0.5);
}

TEST_F(PJModelCellTest, PropertyChangesAreIgnoredInEditModeAndFlatPhotosAlways) {
    PJModelCell cell;
    const PJModelCellProperty first = polygonProperty(QRectF(0, 0, 50, 50));
    const PJModelCellProperty second = polygonProperty(QRectF(100, 100, 50, 50));
    cell.setProperty(&first);
    cell.beginEdit();
    // During edit mode the new property is ignored; it is accepted once the session ends.
    cell.setProperty(&second);
    EXPECT_EQ(cell.property().path, first.path);
    cell.endEditWithSave(true);
    cell.setProperty(&second);
    EXPECT_EQ(cell.property().path, second.path);
    // A zero-width photo is refused even outside edit mode, leaving no image.
    cell.setImage(QImage(0, 10, QImage::Format_ARGB32_Premultiplied));
    EXPECT_TRUE(cell.image().isNull());
}

}  // namespace

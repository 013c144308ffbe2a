/*
 * Drives a PJSketchpad in a test window. It loads model and free templates against a list of
 * photos and routes touches to the topmost cell whose outline holds them. It swaps photos by
 * dragging in edit mode, turns and scales a photo by wheel and touchpad, and renders screenshots.
 * Each test sets the photos with setAllImages before loading a template, because a template whose
 * count differs from the photos is not loaded. The fixture builds the pad on first use, and cell<>
 * reads cells back by index and kind.
 */
#include "jigsaw/canvas/PJSketchpad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "jigsaw/canvas/PJFreeCell.h"
#include "jigsaw/canvas/PJModelCell.h"
#include "platform/ui/ImageView.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

// A solid photo, 60 by 40 unless a size is given.
QImage photo(QColor colour, QSize size = {60, 40}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Each photo gets its own hue, 40 degrees apart, so the photos compare unequal.
QList<QImage> photos(int count) {
    QList<QImage> list;
    for (int i = 0; i < count; ++i) {
        list.append(photo(QColor::fromHsv(i * 40, 200, 200)));
    }
    return list;
}

// One model cell per outline, each path left open. photos is set to the outline count, so the
// template matches a photo list of that size.
PJModelTemplate modelTemplate(const QList<QPolygonF>& outlines) {
    PJModelTemplate result;
    result.id = QStringLiteral("test");
    result.photos = std::uint32_t(outlines.size());
    for (const QPolygonF& outline : outlines) {
        auto path = std::make_shared<QPainterPath>();
        path->addPolygon(outline);
        result.cells.push_back({std::move(path)});
    }
    return result;
}

// Horizontal bands of equal height down the 240 by 360 canvas; stripes(4) gives bands 90 points
// high at y = 0, 90, 180 and 270.
PJModelTemplate stripes(int count) {
    QList<QPolygonF> outlines;
    for (int i = 0; i < count; ++i) {
        outlines.append(QPolygonF(QRectF(0, 360.0 * i / count, 240, 360.0 / count)));
    }
    return modelTemplate(outlines);
}

// Squares of side 100, each stepping 10 right and 20 down from the one before and turned 0.1 more;
// cell 0 is not turned at all.
PJFreeTemplate freeTemplate(int count) {
    PJFreeTemplate result;
    result.photos = std::uint32_t(count);
    for (int i = 0; i < count; ++i) {
        result.cells.push_back({QRectF(10 + 10 * i, 10 + 20 * i, 100, 100), 0.1f * i});
    }
    return result;
}

class PJSketchpadTest : public testsupport::UiTest {
protected:
    // The pad is made on the first call, at (20, 38) and 240 by 360, and added to the window view.
    PJSketchpad* pad() {
        if (!m_pad) {
            m_pad = new PJSketchpad(QRectF(20, 38, 240, 360));
            window()->windowView()->addSubview(m_pad);
        }
        return m_pad;
    }
    // Two model cells, the left and the right half of the canvas.
    void loadHalves(const QList<QImage>& images) {
        pad()->setAllImages(images);
        const PJModelTemplate halves =
            modelTemplate({QPolygonF(QRectF(0, 0, 120, 360)), QPolygonF(QRectF(120, 0, 120, 360))});
        pad()->loadModelTemplate(&halves);
    }
    template <typename Cell>
    Cell* cell(int index) {
        // qobject_cast gives null for a cell of the other kind, and value() gives null past the
        // end, so a non-null result checks the kind.
        return qobject_cast<Cell*>(pad()->allCells().value(index));
    }

private:
    PJSketchpad* m_pad = nullptr;
};

TEST_F(PJSketchpadTest, CountChangesReuseCellsAndAKindSwitchReplacesThem) {
    pad()->setAllImages(photos(4));
    const PJModelTemplate four = stripes(4);
    pad()->loadModelTemplate(&four);
    ASSERT_EQ(pad()->allCells().size(), 4);
    const QList<MTView*> first = pad()->allCells();
    EXPECT_EQ(pad()->contentView()->subviews().size(), 4);

    pad()->setAllImages(photos(3));
    const PJModelTemplate three = stripes(3);
    pad()->loadModelTemplate(&three);
    // Going down to three keeps the first three cells in order and takes the fourth out of the
    // content view.
    EXPECT_EQ(pad()->allCells(), first.mid(0, 3));
    EXPECT_EQ(pad()->contentView()->subviews().size(), 3);

    pad()->setAllImages(photos(5));
    const PJModelTemplate five = stripes(5);
    pad()->loadModelTemplate(&five);
    ASSERT_EQ(pad()->allCells().size(), 5);
    EXPECT_EQ(pad()->allCells().mid(0, 3), first.mid(0, 3));
    // The cell added for the fifth photo is given that photo.
    EXPECT_EQ(cell<PJModelCell>(4)->image(), pad()->allImages()[4]);

    const PJFreeTemplate free = freeTemplate(5);
    // A switch to a free template replaces every cell with a PJFreeCell instead of reusing any.
    pad()->loadFreeTemplate(&free);
    EXPECT_EQ(pad()->oldMode(), PJSketchpad::ModeFree);
    ASSERT_EQ(pad()->allCells().size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(cell<PJFreeCell>(i), nullptr);
        EXPECT_FALSE(first.contains(pad()->allCells()[i]));
    }
    // The last cell lies on top.
    EXPECT_EQ(pad()->contentView()->subviews().last(), pad()->allCells().last());
    // The pad keeps its own copy of the free template, not the caller's pointer.
    EXPECT_NE(pad()->oldFreeTemplate(), &free);
    EXPECT_EQ(pad()->oldFreeTemplate()->cells.size(), 5u);
}

// With two photos set, a three-cell model template and an empty free template are both refused.
// The two cells and model mode stay, and the refusal is logged.
TEST_F(PJSketchpadTest, ATemplateForAnotherCountIsNotLoaded) {
    pad()->setAllImages(photos(2));
    const PJModelTemplate two = stripes(2);
    pad()->loadModelTemplate(&two);
    LogCapture log;
    const PJModelTemplate three = stripes(3);
    pad()->loadModelTemplate(&three);
    const PJFreeTemplate none;
    pad()->loadFreeTemplate(&none);
    EXPECT_EQ(pad()->allCells().size(), 2);
    EXPECT_EQ(pad()->oldMode(), PJSketchpad::ModeModel);
    EXPECT_TRUE(log.contains(QStringLiteral("not loaded")));
}

struct RouteCase {
    const char* name;
    QPointF from;   // canvas points
    int movedCell;  // -1: none
};

void PrintTo(const RouteCase& c, std::ostream* out) {
    *out << c.name;
}

class TouchRoutingTest : public PJSketchpadTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(TouchRoutingTest, ATouchReachesTheTopmostCellHoldingIt) {
    // Cell 0 a frame round the canvas, cell 1 a square in it, cell 2 (top) a triangle.
    QPolygonF ring(QRectF(0, 0, 240, 360));
    ring << QPointF(0, 0) << QPointF(40, 40) << QPointF(40, 320) << QPointF(200, 320)
         << QPointF(200, 40) << QPointF(40, 40);
    const PJModelTemplate layout =
        modelTemplate({ring, QPolygonF(QRectF(100, 100, 40, 40)),
                       QPolygonF({QPointF(60, 200), QPointF(180, 200), QPointF(120, 300)})});
    pad()->setAllImages(photos(3));
    pad()->loadModelTemplate(&layout);
    // Outside edit mode a drag moves the photo inside its cell, so only the hit cell's image view
    // shifts, by exactly the drag.
    testsupport::drag(pad(), GetParam().from, GetParam().from + QPointF(12, 8));
    for (int i = 0; i < 3; ++i) {
        const QTransform moved = cell<PJModelCell>(i)->imageView()->viewTransform();
        EXPECT_EQ(moved,
                  i == GetParam().movedCell ? QTransform::fromTranslate(12, 8) : QTransform())
            << "cell " << i;
    }
}

// FrameHole's (70, 150) lies in the ring's hole and in neither the square nor the triangle, so no
// cell moves.
INSTANTIATE_TEST_SUITE_P(Points, TouchRoutingTest,
                         ::testing::Values(RouteCase{"Frame", {10, 10}, 0},
                                           RouteCase{"Square", {120, 120}, 1},
                                           RouteCase{"Triangle", {120, 230}, 2},
                                           RouteCase{"FrameHole", {70, 150}, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PJSketchpadTest, DraggingACellOntoAnotherSwapsAndCancelRestores) {
    const QList<QImage> list = photos(2);
    loadHalves(list);
    PJModelCell* left = cell<PJModelCell>(0);
    PJModelCell* right = cell<PJModelCell>(1);

    pad()->willBeginEdit();
    ASSERT_TRUE(pad()->bEdit());
    // (180, 100) lies in the right half, so the right cell is picked up and the left one stops
    // processing touches while it is carried.
    testsupport::press(pad(), {180, 100});
    EXPECT_EQ(pad()->selectedCell(), right);
    EXPECT_EQ(right->editState(), PJModelCell::EditStatePickedUp);
    EXPECT_FALSE(left->bProcess());
    testsupport::moveTo(pad(), {130, 110});
    // At (60, 120) the finger is over the left half, which becomes the drop target; the step to
    // (130, 110) is still over the right cell.
    testsupport::moveTo(pad(), {60, 120});
    EXPECT_EQ(pad()->replaceableCell(), left);
    EXPECT_EQ(left->editState(), PJModelCell::EditStateDropTarget);
    // Release swaps the photos, glides the carried cell back to identity and lets the left cell
    // process touches again.
    testsupport::release(pad(), {60, 120});
    EXPECT_EQ(left->image(), list[1]);
    EXPECT_EQ(right->image(), list[0]);
    EXPECT_EQ(right->viewTransform(), QTransform());
    EXPECT_TRUE(left->bProcess());
    EXPECT_EQ(pad()->replaceableCell(), nullptr);

    // Ending without save restores both photos.
    pad()->willEndEditWithSave(false);
    EXPECT_FALSE(pad()->bEdit());
    EXPECT_EQ(left->image(), list[0]);
    EXPECT_EQ(right->image(), list[1]);
}

// The cell picked up moves with the finger, so the finger is always over it: it must never be
// marked as the place to drop itself, and dropping it where no other cell lies swaps nothing.
TEST_F(PJSketchpadTest, APickedUpCellIsNeverItsOwnDropTarget) {
    const QList<QImage> list = photos(2);
    loadHalves(list);
    PJModelCell* left = cell<PJModelCell>(0);
    PJModelCell* right = cell<PJModelCell>(1);

    pad()->willBeginEdit();
    testsupport::press(pad(), {180, 100});
    ASSERT_EQ(pad()->selectedCell(), right);
    // All three points stay in the right half, where only the carried cell lies.
    for (const QPointF& to : {QPointF(190, 110), QPointF(200, 150), QPointF(215, 200)}) {
        testsupport::moveTo(pad(), to);
        EXPECT_EQ(pad()->replaceableCell(), nullptr);
        EXPECT_EQ(right->editState(), PJModelCell::EditStatePickedUp);
        EXPECT_EQ(left->editState(), PJModelCell::EditStateNone);
    }
    testsupport::release(pad(), {215, 200});
    EXPECT_EQ(left->image(), list[0]);
    EXPECT_EQ(right->image(), list[1]);
    pad()->willEndEditWithSave(true);
}

// On a desktop the wheel with Ctrl grows a cell's photo about the pointer, the wheel with Alt and a
// touchpad's turn turn it about the pointer: the point of the photo under the pointer stays there.
TEST_F(PJSketchpadTest, ACellsPhotoFollowsTheWheelAndTheTouchpadAboutThePointer) {
    loadHalves(photos(2));
    platform::View* photoView = cell<PJModelCell>(0)->imageView();
    const QPointF pointer(60, 150);  // canvas points, in the left cell
    const QPointF pointerInWindow = pad()->convertPointToView(pointer, nullptr);
    // The point of the photo under the pointer is found through window coordinates, so the check
    // holds whatever the offsets of the pad and the cell.
    const QPointF underPointer = photoView->convertPointFromView(pointerInWindow, nullptr);
    const auto expectTurnedAndScaled = [&](qreal scale, qreal degrees) {
        const QTransform t = photoView->viewTransform();
        EXPECT_NEAR(std::hypot(t.m11(), t.m12()), scale, 1e-4);
        EXPECT_NEAR(std::atan2(t.m12(), t.m11()) * 180 / M_PI, degrees, 1e-3);
        const QPointF now = photoView->convertPointToView(underPointer, nullptr);
        EXPECT_NEAR(now.x(), pointerInWindow.x(), 1e-3);
        EXPECT_NEAR(now.y(), pointerInWindow.y(), 1e-3);
    };

    testsupport::turnWheel(pad(), pointer, 2, Qt::ControlModifier);
    // Each Ctrl wheel step scales by 1.25, so two steps give 1.5625 with no turn.
    expectTurnedAndScaled(1.25 * 1.25, 0);
    testsupport::turnWheel(pad(), pointer, 1, Qt::AltModifier);
    // One Alt step turns the photo 15 degrees clockwise and leaves the scale alone.
    expectTurnedAndScaled(1.25 * 1.25, 15);
    testsupport::releaseKey(pad(), Qt::Key_Alt);

    testsupport::touchpadGesture(pad(), pointer, Qt::BeginNativeGesture);
    testsupport::touchpadGesture(pad(), pointer, Qt::RotateNativeGesture, -45);
    testsupport::touchpadGesture(pad(), pointer, Qt::EndNativeGesture);
    // The touchpad's -45 is added to the 15 already there, giving -30, with the scale untouched.
    expectTurnedAndScaled(1.25 * 1.25, -30);
    EXPECT_EQ(cell<PJModelCell>(1)->imageView()->viewTransform(), QTransform())
        << "the other cell stays";
}

TEST_F(PJSketchpadTest, EditModeIsForModelTemplatesOnly) {
    pad()->setAllImages(photos(2));
    const PJFreeTemplate free = freeTemplate(2);
    pad()->loadFreeTemplate(&free);
    // After a free template is loaded, willBeginEdit leaves edit mode off.
    pad()->willBeginEdit();
    EXPECT_FALSE(pad()->bEdit());
}

TEST_F(PJSketchpadTest, RendersAtThePhoneScaleWithPhotosInsideTheirOutlines) {
    ASSERT_EQ(window()->scale(), 1.0);
    QImage blue(24, 36, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    pad()->setBackgroundImage(blue);
    pad()->setAllImages({photo(Qt::red, {100, 100})});
    const PJModelTemplate triangle =
        modelTemplate({QPolygonF({QPointF(20, 20), QPointF(220, 20), QPointF(120, 340)})});
    pad()->loadModelTemplate(&triangle);
    const QImage picture = pad()->screenshot();
    // The screenshot is twice the 240 by 360 canvas, so each canvas point is two pixels; the
    // window scale of 1 is asserted above for this.
    EXPECT_EQ(picture.size(), QSize(480, 720));
    EXPECT_EQ(picture.pixelColor(240, 100), QColor(Qt::red));  // (120, 50) inside
    EXPECT_EQ(picture.pixelColor(40, 600), QColor(Qt::blue));  // (20, 300) outside
    EXPECT_EQ(picture.pixelColor(460, 30), QColor(Qt::blue));  // in the box, outside

    pad()->setBackgroundImage(QImage());
    const QImage bare = pad()->screenshot();
    // With the background cleared, a point outside every outline renders white.
    EXPECT_EQ(bare.pixelColor(40, 600), QColor(Qt::white));
}

TEST_F(PJSketchpadTest, FreeCollagesRenderTheirFramedPrints) {
    pad()->setAllImages({photo(Qt::red, {100, 100})});
    PJFreeTemplate one;
    one.photos = 1;
    one.cells.push_back({QRectF(40, 60, 100, 100), 0});
    pad()->loadFreeTemplate(&one);
    const QImage picture = pad()->screenshot();
    EXPECT_EQ(picture.size(), QSize(480, 720));
    // Pixels halve to canvas points. (180, 220) is (90, 110), the middle of the print. (81, 220)
    // is (40.5, 110), on its left edge where the white frame is. (400, 600) is (200, 300), off the
    // print on the white base.
    EXPECT_EQ(picture.pixelColor(180, 220), QColor(Qt::red));    // the photo
    EXPECT_EQ(picture.pixelColor(81, 220), QColor(Qt::white));   // its frame at x = 40
    EXPECT_EQ(picture.pixelColor(400, 600), QColor(Qt::white));  // the white base
}

}  // namespace

/*
 * Tests FacWordElementMngView, the layer that holds text lines wrapped in ZoomRotateEditView over
 * a photo view. The WordLayer fixture builds a 320 x 480 layer with a full-size ImageView as its
 * tap subview and a Listener as its delegate, and its add method puts a wrapping Label in as a new
 * element. The tests then check where added lines are placed and whether they are selected, the
 * hidden state while a line is being edited, the font refit that happens when the text is
 * replaced, removal of lines, and that the font, colour and alignment setters act only on the
 * active line.
 */
#include "factory/overlay/FacWordElementMngView.h"

#include <gtest/gtest.h>

#include <memory>

#include "factory/overlay/ZoomRotateEditView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/FontFit.h"

namespace {

// Counts image-changed callbacks and records every double-tap point, so that tests can check what
// the layer reported to its delegate.
struct Listener : TapDetectingViewDelegate {
    void tapDetectingViewGotImageChanged(TapDetectingView*, const QPointF&) override { ++changes; }
    void tapDetectingViewGotDoubleTapAtPoint(TapDetectingView*, const QPointF& point) override {
        doubleTaps.append(point);
    }
    int changes = 0;
    QList<QPointF> doubleTaps;
};

// A 320 x 480 text layer whose photo view fills it.
struct WordLayer {
    WordLayer() {
        // This size puts the layer's centre at (160, 240), the value the placement test expects.
        layer = std::make_unique<FacWordElementMngView>(QRectF(0, 0, 320, 480));
        QImage picture(320, 480, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::blue);
        auto* photo = new platform::ImageView(picture);
        photo->setFrame(QRectF(0, 0, 320, 480));
        // The photo view serves as the tap subview; the double-tap test compares its frame before
        // and after the tap to show that nothing was zoomed.
        layer->setTapSubview(photo);
        layer->addSubview(photo);
        layer->reloadData();
        layer->setDelegate(&listener);
        layer->layoutIfNeeded();
    }
    // A square label with numberOfLines 0 is allowed to wrap. addNewElement wraps the label in a
    // ZoomRotateEditView, which becomes the active element.
    platform::Label* add(qreal side, const QString& text = QStringLiteral("Some words")) {
        auto* label = new platform::Label(QRectF(0, 0, side, side));
        label->setNumberOfLines(0);
        label->setText(text);
        layer->addNewElement(label);
        return label;
    }
    Listener listener;
    std::unique_ptr<FacWordElementMngView> layer;
};

// Both sizes must keep their square frame, and each label's centre, mapped into layer coordinates,
// must land within half a point of (160, 240).
TEST(FacWordElementMngViewTest, LinesKeepTheirSizeCentredOnTheLayer) {
    for (const qreal side : {150.0, 100.0}) {
        SCOPED_TRACE(side);
        WordLayer words;
        platform::Label* label = words.add(side);
        EXPECT_EQ(label->frame().size(), QSizeF(side, side));
        const QPointF centre =
            label->convertPointToView(label->bounds().center(), words.layer.get());
        EXPECT_NEAR(centre.x(), 160, 0.5);
        EXPECT_NEAR(centre.y(), 240, 0.5);
        ZoomRotateEditView* active = words.layer->activeElement();
        ASSERT_NE(active, nullptr);
        EXPECT_TRUE(active->selected());
        // The alpha slider is expected to be visible while a line is active.
        EXPECT_FALSE(words.layer->alphaSliderView()->isHidden());
        // An added line is not reported: the word tool edits it instead.
        EXPECT_EQ(words.listener.changes, 0);
    }
}

// The reported point is the one set as the tap location, (30, 40), and the photo frame stays the
// same, so the layer does not zoom on a double tap.
TEST(FacWordElementMngViewTest, DoubleTapIsReportedAndDoesNotZoom) {
    WordLayer words;
    words.add(150);
    const QRectF photo = words.layer->tapSubview()->frame();
    words.layer->gesture().setTapLocation(QPointF(30, 40));
    words.layer->handleDoubleTap();
    EXPECT_EQ(words.listener.doubleTaps, QList<QPointF>{QPointF(30, 40)});
    EXPECT_EQ(words.layer->tapSubview()->frame(), photo);
}

// The layer has no selected word before any line is added. Right after add, the label counts as
// the word being edited, and its wrapper is hidden and unselected.
TEST(FacWordElementMngViewTest, EditingHidesTheActiveLineUntilItIsReset) {
    WordLayer words;
    EXPECT_EQ(words.layer->getCurrentSelectedWord(), nullptr);
    platform::Label* label = words.add(150, QStringLiteral("Before"));
    ZoomRotateEditView* wrapper = words.layer->activeElement();
    const QFont font = label->font();
    EXPECT_EQ(words.layer->getCurrentSelectedWord(), label);
    EXPECT_TRUE(wrapper->isHidden());
    EXPECT_FALSE(wrapper->selected());

    // Passing nullopt ends the edit without new text: the wrapper is shown and selected again, and
    // the text and font stay as they were.
    words.layer->resetCurrentSelectedWithStr(std::nullopt);
    EXPECT_FALSE(wrapper->isHidden());
    EXPECT_TRUE(wrapper->selected());
    EXPECT_EQ(label->text(), QStringLiteral("Before"));
    EXPECT_EQ(label->font(), font);
}

// name becomes the test-name suffix, side is the square label's edge length, and family is the
// font family set before the text is replaced.
struct RefitCase {
    const char* name;
    const char* text;
    qreal side;
    const char* family;
};

class FacWordRefitTest : public testing::TestWithParam<RefitCase> {};

// The label starts with "x" in the chosen family. Replacing its text must keep the bounds and pick
// the same point size that testsupport::largestFittingFontSize computes for the new text in that
// box.
TEST_P(FacWordRefitTest, ANewTextGetsTheLargestFontThatFitsTheSameBox) {
    WordLayer words;
    words.add(GetParam().side, QStringLiteral("x"));
    words.layer->setFacTextFont(QString::fromLatin1(GetParam().family));
    platform::Label* label = words.layer->getCurrentSelectedWord();
    ASSERT_NE(label, nullptr);
    const QSizeF box = label->bounds().size();
    const QString text = QString::fromUtf8(GetParam().text);
    words.layer->resetCurrentSelectedWithStr(text);
    EXPECT_EQ(label->text(), text);
    EXPECT_EQ(label->bounds().size(), box);
    EXPECT_EQ(
        platform::Font::pointSize(label->font()),
        testsupport::largestFittingFontSize(text, QString::fromLatin1(GetParam().family), box));
}

// The cases cover a short word, a sentence that must wrap, a smaller box, a single letter, the
// empty string and a word too long to wrap within the box.
INSTANTIATE_TEST_SUITE_P(
    Texts, FacWordRefitTest,
    testing::Values(
        RefitCase{"OneWord", "Hello", 150, "DejaVu Sans"},
        RefitCase{"LongSentence", "A much longer line of text that has to wrap several times", 150,
                  "DejaVu Sans"},
        RefitCase{"SmallBox", "Typed words", 100, "Liberation Serif"},
        RefitCase{"OneLetter", "W", 100, "DejaVu Sans"}, RefitCase{"Empty", "", 100, "DejaVu Sans"},
        RefitCase{"LongWord", "Supercalifragilisticexpialidocious", 100, "Liberation Sans"}),
    [](const testing::TestParamInfo<RefitCase>& info) { return std::string(info.param.name); });

// The second line added becomes the active one, so removeSelected removes it. That leaves one
// element, with no active line, and the first label at elementStartIndex.
TEST(FacWordElementMngViewTest, RemoveSelectedTakesOnlyTheActiveLine) {
    WordLayer words;
    platform::Label* first = words.add(150, QStringLiteral("first"));
    words.add(100, QStringLiteral("second"));
    words.layer->removeSelected();
    EXPECT_EQ(words.layer->getTotalElementsCount(), 1);
    EXPECT_EQ(words.layer->activeElement(), nullptr);
    EXPECT_EQ(words.layer->elementAt(words.layer->elementStartIndex())->elementView(), first);
}

// clearSelected leaves no active line, so the font, colour, alignment, text and remove calls that
// follow all leave the only label and the element count unchanged.
TEST(FacWordElementMngViewTest, TextOperationsWithoutAnActiveLineChangeNothing) {
    WordLayer words;
    platform::Label* label = words.add(150);
    words.layer->clearSelected();
    const QFont font = label->font();
    const QColor colour = label->textColor();
    const platform::TextAlignment alignment = label->textAlignment();
    words.layer->setFacTextFont(QStringLiteral("Liberation Serif"));
    words.layer->setFacTextColor(Qt::red);
    words.layer->setFacTextAlignment(2);
    words.layer->resetCurrentSelectedWithStr(QStringLiteral("other"));
    words.layer->removeSelected();
    EXPECT_EQ(words.layer->getTotalElementsCount(), 1);
    EXPECT_EQ(label->font(), font);
    EXPECT_EQ(label->textColor(), colour);
    EXPECT_EQ(label->textAlignment(), alignment);
    EXPECT_EQ(label->text(), QStringLiteral("Some words"));
}

// The alignment argument is an index: 2 gives Right and 0 gives Left.
TEST(FacWordElementMngViewTest, TextOperationsReachTheActiveLine) {
    WordLayer words;
    platform::Label* label = words.add(150);
    words.layer->setFacTextColor(Qt::red);
    words.layer->setFacTextAlignment(2);
    words.layer->setFacTextFont(QStringLiteral("Liberation Serif"));
    EXPECT_EQ(label->textColor(), QColor(Qt::red));
    EXPECT_EQ(label->textAlignment(), platform::TextAlignment::Right);
    EXPECT_EQ(label->font().family(), QStringLiteral("Liberation Serif"));
    words.layer->setFacTextAlignment(0);
    EXPECT_EQ(label->textAlignment(), platform::TextAlignment::Left);
}

}  // namespace

/*
 * Drives the word tool, FacWordViewController, from inside the editor. The tool opens with a hint
 * line, and the tests check its colour, font and alignment panels, the text box used for adding or
 * editing a line and the keyboard bar that moves with it, deleting lines and resetting, and
 * applying lines into the photo's working rendition along with the undo step this creates. The
 * fixture files a photo, opens the editor on it and opens the tool through its registry key. The
 * line and labelOf helpers then reach the layer's lines by their position after elementStartIndex.
 * The last test puts a subclass in the tool registry to check that no input gets through while the
 * panels are being filled.
 */
#include "factory/overlay/FacWordViewController.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

#include "factory/editor/FacMenuTable.h"
#include "factory/overlay/OverlayFontList.h"
#include "factory/overlay/ZoomRotateEditView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "shell/image/COImage.h"
#include "support/AlertHelpers.h"
#include "support/EditorHelpers.h"
#include "support/FontFit.h"
#include "support/KeyboardHelpers.h"
#include "support/LogCapture.h"
#include "support/UiHelpers.h"

namespace {

using testsupport::settle;
using testsupport::tap;

// The key that openTool and FacToolRegistry use for the word tool.
const QString kTool = QStringLiteral("FacWordViewController");

// The localized text that the hint line is expected to show.
QString hintText() {
    return platform::localizedString(QStringLiteral("doubleTapWordToEdit"));
}

class FacWordViewControllerTest : public testsupport::EditorTest {
protected:
    // With no picture given, a photo filled with a single colour is filed; otherwise the given
    // picture is filed. If filing fails the function returns nullptr, so every caller asserts on
    // the result before using it.
    FacWordViewController* open(const QImage& picture = {}) {
        photo = picture.isNull() ? testsupport::filedPhoto(false, qRgb(40, 120, 200))
                                 : testsupport::filedPicture(picture);
        if (!photo) {
            return nullptr;
        }
        openEditor(photo);
        return qobject_cast<FacWordViewController*>(openTool(kTool));
    }
    // Returns nullptr when there is no wrapper, and also when the wrapped view is not a Label,
    // because qobject_cast fails.
    static platform::Label* labelOf(ZoomRotateEditView* wrapper) {
        return wrapper ? qobject_cast<platform::Label*>(wrapper->elementView()) : nullptr;
    }
    // Line i counts from the layer's elementStartIndex, so line(tool, 0) is the first text line,
    // which is the hint when the tool has just opened.
    static ZoomRotateEditView* line(FacWordViewController* tool, int i) {
        FacWordElementMngView* layer = tool->tapView();
        return layer->elementAt(layer->elementStartIndex() + i);
    }
    // Keys go to the window of the tool's view, so the typed text ends up in whichever widget has
    // focus.
    void type(FacWordViewController* tool, const QString& text) {
        testsupport::typeText(tool->view()->window(), text);
    }

    std::shared_ptr<COImage> photo;
};

// Tapping the Word group button must push the tool, and the "Not available yet" message must not
// appear in the log.
TEST_F(FacWordViewControllerTest, TheWordButtonOpensTheTool) {
    photo = testsupport::filedPhoto(false, qRgb(40, 120, 200));
    ASSERT_NE(photo, nullptr);
    openEditor(photo);
    LogCapture log;
    tap(editor->groupButton(FacMenuGroup::Word));
    settle();
    EXPECT_FALSE(log.contains(QStringLiteral("Not available yet")));
    EXPECT_NE(qobject_cast<FacWordViewController*>(navigation->topViewController()), nullptr);
}

TEST_F(FacWordViewControllerTest, OpensWithTheHintInTheFirstCuratedFamily) {
    FacWordViewController* tool = open();
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->tapView()->getTotalElementsCount(), 1);
    platform::Label* hint = labelOf(line(tool, 0));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), hintText());
    // kStartingLineSize is the frame size that every new line starts with.
    EXPECT_EQ(hint->frame().size(), FacWordViewController::kStartingLineSize);
    EXPECT_EQ(hint->textColor(), QColor(Qt::white));
    EXPECT_EQ(hint->textAlignment(), platform::TextAlignment::Center);
    // The first font is the curated first family, not whatever the system lists first.
    EXPECT_EQ(tool->curTextFontName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(hint->font().family(), QStringLiteral("DejaVu Sans"));
    // The comparison with the system's first family only proves something when that family is not
    // DejaVu Sans, so it is skipped in that case.
    const QStringList system = QFontDatabase::families();
    ASSERT_FALSE(system.isEmpty());
    if (system.first() != QStringLiteral("DejaVu Sans")) {
        EXPECT_NE(tool->curTextFontName(), system.first());
    }
    EXPECT_EQ(line(tool, 0), tool->tapView()->activeElement());
    EXPECT_TRUE(tool->topBarSaveButton()->isEnabled());
    // Opening the tool with its hint line already marks the photo as changed and enables Save.
    EXPECT_TRUE(photo->imageHaveChanged());

    // Panels: 24 swatches, a button per curated family in its order, three alignments.
    const int families = int(OverlayFontList::families().size());
    // Each panel is 8 plus 52 per button: 24 swatches give 8 + 1248 = 1256, and the font panel has
    // one button for each curated family. The style panel is a fixed 290.
    EXPECT_EQ(tool->colorView()->contentSize().width(), 8 + 52 * 24);
    EXPECT_EQ(tool->fontView()->contentSize().width(), 8 + 52 * families);
    EXPECT_EQ(tool->styleView()->contentSize().width(), 290);
    ASSERT_NE(tool->currentSelectedFontButton(), nullptr);
    // A font button's tag is its index among the families, while colour swatches are tagged from
    // 300, so the first swatch selected at start has tag 300.
    EXPECT_EQ(tool->currentSelectedFontButton()->tag(), 0);
    EXPECT_EQ(tool->currentSelectedFontButton()->titleLabel()->font().family(),
              OverlayFontList::families().first());
    EXPECT_EQ(tool->currentSelectedColorButton()->tag(), 300);
}

// NewLine opens the box with the add button and Hint opens it by double-tapping; Done keeps the
// typed text and Cancel drops it.
enum class Target { NewLine, Hint };
enum class Answer { Done, Cancel };

struct EditCase {
    const char* name;
    Target target;
    Answer answer;
};

class FacWordEditTest : public FacWordViewControllerTest,
                        public testing::WithParamInterface<EditCase> {};

TEST_P(FacWordEditTest, TheEditingBoxKeepsOrDropsWhatWasTyped) {
    FacWordViewController* tool = open();
    ASSERT_NE(tool, nullptr);
    const EditCase& c = GetParam();
    if (c.target == Target::NewLine) {
        tap(tool->addButton());
    } else {
        // A double tap near the layer's centre opens the hint line for editing rather than adding
        // a line.
        tool->tapView()->gesture().setTapLocation(QPointF(160, 230));
        tool->tapView()->handleDoubleTap();
    }
    settle();
    // addNew is expected to be set only on the add-button path.
    EXPECT_EQ(tool->addNew(), c.target == Target::NewLine);
    const int lines = c.target == Target::NewLine ? 2 : 1;
    ASSERT_EQ(tool->tapView()->getTotalElementsCount(), lines);
    // A new line is appended after the hint, so the last line is always the one being edited.
    ZoomRotateEditView* edited = line(tool, lines - 1);
    const QString before = labelOf(edited)->text();
    EXPECT_TRUE(edited->isHidden());
    EXPECT_FALSE(tool->editTextView()->isHidden());
    EXPECT_EQ(tool->editTextView()->text(), before);
    EXPECT_EQ(tool->editTextView()->frame(), FacWordViewController::kEditTextOpenFrame);
    // No other line can be picked while the box is open.
    EXPECT_FALSE(tool->tapView()->isUserInteractionEnabled());

    // The box is emptied first so that the typed text replaces what it held instead of being
    // appended to it.
    tool->editTextView()->setText({});
    type(tool, QStringLiteral("Happy birthday to you"));
    tap(c.answer == Answer::Done ? tool->addDoneButton() : tool->addCancelButton());
    settle();
    EXPECT_TRUE(tool->editTextView()->isHidden());
    EXPECT_TRUE(tool->tapView()->isUserInteractionEnabled());

    // Only cancelling a new line removes it. Cancelling an edit of the hint keeps the line with
    // its old text. Either way, no line is active after a drop.
    const bool dropped = c.answer == Answer::Cancel && c.target == Target::NewLine;
    ASSERT_EQ(tool->tapView()->getTotalElementsCount(), dropped ? 1 : lines);
    if (dropped) {
        EXPECT_EQ(labelOf(line(tool, 0))->text(), hintText());
        EXPECT_EQ(tool->tapView()->activeElement(), nullptr);
        return;
    }
    EXPECT_FALSE(edited->isHidden());
    EXPECT_TRUE(edited->selected());
    platform::Label* label = labelOf(edited);
    if (c.answer == Answer::Cancel) {
        EXPECT_EQ(label->text(), before);
        return;
    }
    EXPECT_EQ(label->text(), QStringLiteral("Happy birthday to you"));
    // A confirmed text gets the largest point size that fits the line's unchanged bounds in the
    // current family, the same rule as the layer's refit test.
    EXPECT_EQ(platform::Font::pointSize(label->font()),
              testsupport::largestFittingFontSize(label->text(), tool->curTextFontName(),
                                                  label->bounds().size()));
}

// The four combinations of target and answer, each named for its case.
INSTANTIATE_TEST_SUITE_P(Answers, FacWordEditTest,
                         testing::Values(EditCase{"AddDone", Target::NewLine, Answer::Done},
                                         EditCase{"AddCancel", Target::NewLine, Answer::Cancel},
                                         EditCase{"EditDone", Target::Hint, Answer::Done},
                                         EditCase{"EditCancel", Target::Hint, Answer::Cancel}),
                         [](const testing::TestParamInfo<EditCase>& info) {
                             return std::string(info.param.name);
                         });

// The keyboard bar rises onto the keyboard's top edge in the window and goes back below the
// screen, whatever the height of the tool's view.
TEST_F(FacWordViewControllerTest, TheKeyboardBarRidesOnTheKeyboardsEdgeAndGoesBelowTheScreen) {
    FacWordViewController* tool = open();
    ASSERT_NE(tool, nullptr);
    platform::View* bar = tool->editKeyBoardBGView();
    // Converting to a nullptr view gives the bar's rectangle in window coordinates, whatever
    // height the tool's view has.
    const auto inWindow = [bar] { return bar->convertRectToView(bar->bounds(), nullptr); };
    tap(tool->addButton());
    settle();
    // With a 480-high window, a 216-high keyboard and a 40-high bar, the bar's top is at 480 - 216
    // - 40 = 224, spanning the full width of 320.
    EXPECT_EQ(inWindow(), QRectF(0, 480 - 216 - 40, 320, 40));
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(tool->bottomView()->isHidden());
    tap(tool->addDoneButton());
    settle();
    // After Done, the bar's top is at 480, just below the window, and it is hidden while the
    // bottom panel shows again.
    EXPECT_EQ(inWindow().top(), 480);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(tool->bottomView()->isHidden());
}

// A swatch's palette index is its tag minus 300. Index 21 must give white, 23 black, and 0 and 3
// two fixed tints.
TEST_F(FacWordViewControllerTest, SwatchesGiveThePaletteColours) {
    FacWordViewController* tool = open();
    ASSERT_NE(tool, nullptr);
    const struct {
        int index;
        QColor colour;
    } cases[] = {{21, QColor(255, 255, 255)},
                 {23, QColor(0, 0, 0)},
                 {0, QColor(222, 128, 128)},
                 {3, QColor(94, 194, 194)}};
    platform::Label* hint = labelOf(line(tool, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // The swatches are found again on each pass; if two had the same tag, the last one found
        // would be used.
        auto swatches = testsupport::findViewsOfType<platform::Button>(tool->colorView());
        platform::Button* swatch = nullptr;
        for (platform::Button* each : swatches) {
            if (each->tag() == 300 + c.index) {
                swatch = each;
            }
        }
        ASSERT_NE(swatch, nullptr);
        // The action is called directly instead of tapping, and it must recolour both the tool's
        // current colour and the active hint line.
        tool->colorSelectedAction(swatch);
        EXPECT_EQ(tool->curTextColor().rgb(), c.colour.rgb());
        EXPECT_EQ(hint->textColor().rgb(), c.colour.rgb());
        EXPECT_EQ(tool->currentSelectedColorButton(), swatch);
        EXPECT_TRUE(swatch->isSelected());
    }
}

// With no active line, choosing the second family changes only the tool's current font. The hint
// keeps its family, and the next line added takes the new family.
TEST_F(FacWordViewControllerTest, AFontChosenWithNoActiveLineGoesToTheNextLine) {
    FacWordViewController* tool = open();
    ASSERT_NE(tool, nullptr);
    const QStringList& families = OverlayFontList::families();
    ASSERT_GE(families.size(), 2);
    tool->tapView()->clearSelected();
    platform::Label* hint = labelOf(line(tool, 0));
    const QString hintFamily = hint->font().family();
    auto buttons = testsupport::findViewsOfType<platform::Button>(tool->fontView());
    platform::Button* second = nullptr;
    for (platform::Button* each : buttons) {
        if (each->tag() == 1) {
            second = each;
        }
    }
    ASSERT_NE(second, nullptr);
    tool->fontSelectedAction(second);
    EXPECT_EQ(tool->curTextFontName(), families[1]);
    EXPECT_EQ(hint->font().family(), hintFamily);
    tap(tool->addButton());
    settle();
    tap(tool->addDoneButton());
    settle();
    EXPECT_EQ(labelOf(line(tool, 1))->font().family(), families[1]);
}

TEST_F(FacWordViewControllerTest, DeletingTheLastLineDisablesApply) {
    FacWordViewController* tool = open();
    ASSERT_NE(tool, nullptr);
    tap(tool->stylesButton());
    settle();
    ZoomRotateEditView* hint = line(tool, 0);
    FacWordElementMngView* layer = tool->tapView();
    // The delete knob's centre, (36, 36) in the wrapper.
    const QPointF knob = hint->convertPointToView(QPointF(36, 36), layer);
    const TapTouchList touch{TapTouch{0, knob, knob, 1}};
    // A one-finger touch that begins and ends at the same point acts as a tap on the knob.
    layer->oneFingerTouchBeganWithEvent(touch, {touch});
    layer->oneFingerTouchEndedWithEvent(touch, {touch});
    settle();
    // With the last line gone, Save and Reset are disabled and the photo no longer counts as
    // changed.
    EXPECT_EQ(layer->getTotalElementsCount(), 0);
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
    EXPECT_FALSE(tool->topBarResetButton()->isEnabled());
    EXPECT_FALSE(photo->imageHaveChanged());
}

TEST_F(FacWordViewControllerTest, ResetAsksFirstThenRemovesEveryLine) {
    FacWordViewController* tool = open();
    ASSERT_NE(tool, nullptr);
    tap(tool->addButton());
    settle();
    tap(tool->addDoneButton());
    settle();
    ASSERT_EQ(tool->tapView()->getTotalElementsCount(), 2);
    // Answer 0 to the confirmation keeps both lines and answer 1 removes all of them. The order
    // matters: the second pass would have nothing left to keep.
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        testsupport::answerAlertLater(answer);
        tap(tool->topBarResetButton());
        settle();
        EXPECT_EQ(tool->tapView()->getTotalElementsCount(), answer == 0 ? 2 : 0);
    }
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
}

// The plain white picture means any pixel darker than mid grey must come from drawn text.
QImage whitePicture() {
    QImage picture(1200, 900, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

// The hint is made black, yet after applying the rendition is identical to before, because a hint
// left alone is not drawn.
TEST_F(FacWordViewControllerTest, ApplyWithOnlyTheHintLeavesThePhotoAsItWas) {
    FacWordViewController* tool = open(whitePicture());
    ASSERT_NE(tool, nullptr);
    labelOf(line(tool, 0))->setTextColor(Qt::black);
    const QImage before = photo->modifyImage();
    tap(tool->topBarSaveButton());
    settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_TRUE(photo->modifyImage() == before);
}

// An apply is an undo step only when the layer holds a line the user made: the untouched hint
// alone is nothing to apply, a typed line is one step.
class FacWordApplyStepTest : public FacWordViewControllerTest,
                             public testing::WithParamInterface<bool> {};

// Undo must be disabled before the tool opens, and after applying it is enabled only in the typed
// case. In both cases the photo stops counting as changed once the tool has applied and closed.
TEST_P(FacWordApplyStepTest, OnlyAnApplyWithATypedLineIsAnUndoStep) {
    const bool typed = GetParam();
    FacWordViewController* tool = open(whitePicture());
    ASSERT_NE(tool, nullptr);
    ASSERT_FALSE(editor->undoButton()->isEnabled());
    if (typed) {
        tap(tool->addButton());
        settle();
        tool->editTextView()->setText({});
        type(tool, QStringLiteral("Hello"));
        tap(tool->addDoneButton());
        settle();
    }
    tap(tool->topBarSaveButton());
    settle();
    ASSERT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->undoButton()->isEnabled(), typed);
    EXPECT_FALSE(photo->imageHaveChanged());
}

// Names the cases TypedLine and HintOnly instead of the numbers 1 and 0.
INSTANTIATE_TEST_SUITE_P(Lines, FacWordApplyStepTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "TypedLine" : "HintOnly"; });

// The bounding box of the pixels darker than mid grey.
QRect darkBox(const QImage& image) {
    // The box starts empty and grows by union with each dark pixel, so an image with no dark pixel
    // gives an empty QRect; rows are read as 32-bit QRgb values.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(row[x]) < 128) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// The scale factor k is the rendition's width over the photo view's width; for a 1200-wide picture
// shown 320 points wide, k = 1200 / 320 = 3.75. The label's rectangle in photo-view points,
// multiplied by k, is where its text must land.
TEST_F(FacWordViewControllerTest, ApplyDrawsTheLinesIntoTheWorkingRenditionAtItsFullSize) {
    FacWordViewController* tool = open(whitePicture());
    ASSERT_NE(tool, nullptr);
    const QImage before = photo->modifyImage();
    tap(tool->addButton());
    settle();
    tool->editTextView()->setText({});
    type(tool, QStringLiteral("MMMM"));
    tap(tool->addDoneButton());
    settle();
    ZoomRotateEditView* added = line(tool, 1);
    labelOf(added)->setTextColor(Qt::black);
    // The untouched hint, were it drawn, would show around the typed line.
    labelOf(line(tool, 0))->setTextColor(Qt::black);
    const platform::View* photoView = tool->tapView()->tapSubview();
    const qreal k = before.width() / photoView->frame().width();
    const QRectF label = labelOf(added)->convertRectToView(labelOf(added)->bounds(), photoView);
    const QRectF expected(label.topLeft() * k, label.size() * k);

    tap(tool->topBarSaveButton());
    settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    const QImage after = photo->modifyImage();
    ASSERT_EQ(after.size(), before.size());
    const QRect drawn = darkBox(after);
    ASSERT_FALSE(drawn.isEmpty());
    // Only the typed line shows (not the hint), inside its box at the rendition's scale, and it
    // fills the box's width the way the fitted font fills the label.
    EXPECT_TRUE(expected.adjusted(-2, -2, 2, 2).contains(QRectF(drawn)))
        << "drawn " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x"
        << drawn.height();
    EXPECT_GT(drawn.width(), expected.width() / 2);
}

// How many separate lines of text `image` shows inside `rect`: runs of rows holding a pixel far
// from the picture's own colour, apart from one another by rows without any.
int inkLines(const QImage& image, const QRect& rect, QRgb background) {
    // Counts rows where ink starts: a row has ink when the summed channel differences from the
    // background exceed 120, and a line is counted each time a row with ink follows a row without.
    // For example, rows with ink, ink, none, ink give 2.
    int lines = 0;
    bool inLine = false;
    // The rectangle is clipped to the image first, so pixel() is never called outside it.
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        bool ink = false;
        for (int x = inside.left(); x <= inside.right() && !ink; ++x) {
            const QRgb p = image.pixel(x, y);
            ink = std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
                      std::abs(qBlue(p) - qBlue(background)) >
                  120;
        }
        lines += ink && !inLine ? 1 : 0;
        inLine = ink;
    }
    return lines;
}

// A one-word line is drawn on one line, on screen and in the applied photo: its font shrinks until
// the word fits whole rather than breaking it ("Pelmor" over "a").
TEST_F(FacWordViewControllerTest, AWordIsNeverBrokenAcrossLines) {
    const QRgb photoColour = qRgb(40, 120, 200);
    QImage picture(1200, 900, QImage::Format_RGB32);
    picture.fill(photoColour);
    struct Case {
        const char* text;
        int lines;
    };
    // Each case opens a new tool on the same solid-blue picture and must find exactly one run of
    // ink, both on screen and after applying.
    for (const Case& c : {Case{"Pelmora", 1}, Case{"Crosswinds", 1}}) {
        SCOPED_TRACE(c.text);
        FacWordViewController* tool = open(picture);
        ASSERT_NE(tool, nullptr);
        // The hint line, double-tapped, is retyped with the keyboard.
        testsupport::doubleClick(tool->tapView(), tool->tapView()->bounds().center());
        settle();
        ASSERT_FALSE(tool->editTextView()->isHidden()) << "the double tap opened no editing box";
        // Ctrl+A followed by Backspace clears the box through the keyboard before the word is
        // typed.
        testsupport::pressKey(tool->view()->window(), Qt::Key_A, Qt::ControlModifier);
        testsupport::pressKey(tool->view()->window(), Qt::Key_Backspace);
        type(tool, QString::fromLatin1(c.text));
        tap(tool->addDoneButton());
        settle();
        platform::Label* label = labelOf(line(tool, 0));
        ASSERT_NE(label, nullptr);
        ASSERT_EQ(label->text(), QString::fromLatin1(c.text));
        // The line is deselected before the window is grabbed.
        tool->tapView()->clearSelected();
        settle();

        // The window's scale turns the label's window rectangle into grabbed-image pixels, and a
        // 2-pixel inset keeps its edges out of the count.
        const qreal scale = window()->scale();
        const QRectF onScreen = label->convertRectToView(label->bounds(), nullptr);
        const QRect screenPixels = QRectF(onScreen.topLeft() * scale, onScreen.size() * scale)
                                       .toRect()
                                       .adjusted(2, 2, -2, -2);
        EXPECT_EQ(inkLines(window()->grab().toImage(), screenPixels, photoColour), c.lines)
            << "on screen";

        // The rendition rectangle uses the same width ratio k as the drawing test and is measured
        // before Save closes the tool.
        const platform::View* photoView = tool->tapView()->tapSubview();
        const qreal k = photo->modifyImage().width() / photoView->frame().width();
        const QRectF inPhoto = label->convertRectToView(label->bounds(), photoView);
        const QRect photoPixels =
            QRectF(inPhoto.topLeft() * k, inPhoto.size() * k).toRect().adjusted(2, 2, -2, -2);
        tap(tool->topBarSaveButton());
        settle();
        ASSERT_EQ(navigation->topViewController(), editor);
        EXPECT_EQ(inkLines(photo->modifyImage(), photoPixels, photoColour), c.lines)
            << "in the applied photo";
        // The editor is popped so that the next case can open a new editor and tool.
        navigation->popViewControllerAnimated(false);
        settle();
    }
}

// Probes the window while the panels are being filled, inside the loading wait.
class ProbedWordTool : public FacWordViewController {
public:
    // The first swatch added during panel filling triggers one probe; the base method still adds
    // every button.
    void colorViewAddSubview(platform::Button* button) override {
        if (!probed) {
            probed = true;
            probe();
        }
        FacWordViewController::colorViewAddSubview(button);
    }
    // Records whether the tool reports it is loading and counts the points of a 25-point grid (13
    // columns by 19 rows, 247 points) that hit any view. It then sends two taps and an Escape key
    // that the wait must ignore.
    void probe() {
        loadingSeen = isLoadingPanels();
        platform::Window* window = platform::Window::keyWindow();
        if (window == nullptr) {
            return;
        }
        for (qreal y = 5; y < 480; y += 25) {
            for (qreal x = 5; x < 320; x += 25) {
                if (window->windowView()->hitTest(QPointF(x, y)) != nullptr) {
                    ++touchableSpots;
                }
            }
        }
        // A tap where the editor's buttons are, and a key.
        testsupport::tapAt(window->windowView(), QPointF(160, 440));
        testsupport::tapAt(window->windowView(), QPointF(20, 30));
        testsupport::pressKey(window, Qt::Key_Escape);
    }
    bool probed = false;
    bool loadingSeen = false;
    int touchableSpots = 0;
};

TEST_F(FacWordViewControllerTest, TheWaitWhileThePanelsFillTakesNoInput) {
    photo = testsupport::filedPhoto(false, qRgb(40, 120, 200));
    ASSERT_NE(photo, nullptr);
    openEditor(photo);
    // The real factory is kept, and one that builds and captures a ProbedWordTool is installed
    // only for this openTool call. It is restored right after so later openTool calls get the real
    // tool.
    const FacToolRegistry::Factory real = FacToolRegistry::factory(kTool);
    ProbedWordTool* probed = nullptr;
    FacToolRegistry::add(kTool, [&probed] { return probed = new ProbedWordTool; });
    const int stackBefore = int(navigation->viewControllers().size());
    auto* tool = qobject_cast<FacWordViewController*>(openTool(kTool));
    FacToolRegistry::add(kTool, real);
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool, probed);
    EXPECT_TRUE(probed->probed);
    EXPECT_TRUE(probed->loadingSeen);
    // No point of the grid may hit a view during the wait, and loading must be over by the time
    // openTool returns.
    EXPECT_EQ(probed->touchableSpots, 0);
    EXPECT_FALSE(tool->isLoadingPanels());
    // Nothing the probe sent opened or closed a screen, and touches work again.
    EXPECT_EQ(int(navigation->viewControllers().size()), stackBefore + 1);
    EXPECT_TRUE(tool->view()->window()->windowView()->isUserInteractionEnabled());
    EXPECT_EQ(tool->tapView()->getTotalElementsCount(), 1);
}

}  // namespace

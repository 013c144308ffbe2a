/*
 * Drives the colour template tool, which lays effect names from a catalogue out as pages of
 * thumbnail cells for each category, renders thumbnails a page at a time in background passes, and
 * previews and applies the chosen effect. dealingCount counts passes in flight, and passesDone
 * waits for it to reach zero; previewShown waits until the screen takes input again with the
 * result preview fully visible. The editor tests open the tool over a 601 x 451 gradient with the
 * packaged catalogue; OwnCatalogueTest writes its own catalogue into a temporary package and
 * pushes the tool without an editor.
 */
#include "factory/tools/FacColorTemplateViewController.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "factory/editor/FacUndoService.h"
#include "factory/effects/EffectCatalogue.h"
#include "factory/effects/EffectDispatch.h"
#include "platform/ui/NavigationController.h"
#include "shell/image/COImage.h"
#include "support/EditorHelpers.h"
#include "support/TemporaryPackage.h"
#include "support/UiHelpers.h"

namespace {

const QString kTool = QStringLiteral("FacColorTemplateViewController");

// Red grows with x and green with y, with blue fixed at 120; at width 601, column 300 gets red 300
// * 255 / 601 = 127 in integer arithmetic, so effects that treat colours differently give
// different pictures.
QImage gradientPicture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            picture.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 120));
        }
    }
    return picture;
}

// Twenty seconds, because a page can hold many effects, each rendered in turn.
bool passesDone(FacColorTemplateViewController* tool) {
    return QTest::qWaitFor([tool] { return tool->dealingCount() == 0; }, 20000);
}

// Both conditions are needed: input is turned back on when a pass ends, but only a made preview
// also brings the result view to full alpha.
bool previewShown(FacColorTemplateViewController* tool) {
    return QTest::qWaitFor(
        [tool] {
            return tool->view()->isUserInteractionEnabled() &&
                   tool->resultPreviewImageView()->alpha() == 1.0;
        },
        20000);
}

class FacColorTemplateViewControllerTest : public testsupport::EditorTest {
protected:
    FacColorTemplateViewController* open() {
        photo = testsupport::filedPhoto(false, qRgb(10, 20, 30));
        if (!photo) {
            return nullptr;
        }
        // Setting and then clearing the flag around the new picture leaves the photo counted as
        // unchanged when the tool opens.
        photo->setImageHaveChanged(true);
        photo->setModifyImage(gradientPicture({601, 451}));
        photo->setImageHaveChanged(false);
        openEditor(photo);
        // qobject_cast gives null if the pushed screen is of another type, and the callers assert
        // on that.
        return qobject_cast<FacColorTemplateViewController*>(openTool(kTool));
    }

    std::shared_ptr<COImage> photo;
};

TEST_F(FacColorTemplateViewControllerTest, EveryCategoryGetsItsFirstPageOfThumbnails) {
    FacColorTemplateViewController* tool = open();
    ASSERT_NE(tool, nullptr);
    // While a page is being made, switching category is refused.
    ASSERT_TRUE(passesDone(tool));
    // Scrolling category 0 to its second page starts a pass for that page, so the category switch
    // below comes while work runs.
    tool->scrollView(0)->setContentOffset(QPointF(tool->scrollView(0)->bounds().width(), 0));
    ASSERT_GT(tool->dealingCount(), 0);
    // The button action is called directly, since a tap through the UI could be blocked before
    // reaching it; the category must stay 0.
    tool->buttomActions(tool->categoryButton(1));
    EXPECT_EQ(tool->curCategories(), 0);

    const EffectCatalogue catalogue = EffectCatalogue::loadFromPackage();
    for (int c = 0; c < FacColorTemplateViewController::kCategoryCount; ++c) {
        // The trace names the category by its catalogue key, so a failure shows which category
        // broke.
        SCOPED_TRACE(EffectCatalogue::categoryKeys()[static_cast<size_t>(c)].toStdString());
        ASSERT_TRUE(passesDone(tool));
        // Each tap is made only after earlier passes finish, since a switch during a pass would be
        // refused as shown above.
        testsupport::tap(tool->categoryButton(c));
        ASSERT_TRUE(passesDone(tool));
        testsupport::settle();
        EXPECT_EQ(tool->curCategories(), c);
        // The button of the category in view is disabled, so it cannot be chosen twice.
        EXPECT_FALSE(tool->categoryButton(c)->isEnabled());
        const QList<EffectCatalogue::Page>& pages = catalogue.pages(c);
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_TRUE(tool->isPageLoaded(c, 0));
        // Category 0 is skipped because its second page was already requested by the scroll at the
        // start of this test.
        if (c > 0) {
            EXPECT_FALSE(tool->isPageLoaded(c, 1));  // only the page shown is made
        }
        for (int k = 0; k < pages[0].size(); ++k) {
            const QString& name = pages[0][k];
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(tool->cellLabel(c, 0, k)->text(), name);
            const QImage thumbnail = tool->cellThumbnail(c, 0, k)->image();
            // Names the dispatch knows get a thumbnail at the photo's icon size and an enabled
            // cell; other names keep an empty thumbnail and a disabled cell.
            if (EffectDispatch::hasEffect(name)) {
                ASSERT_FALSE(thumbnail.isNull());
                EXPECT_EQ(thumbnail.size(), photo->iconImage().size());
                EXPECT_TRUE(tool->cellButton(c, 0, k)->isEnabled());
            } else {
                EXPECT_TRUE(thumbnail.isNull());
                EXPECT_FALSE(tool->cellButton(c, 0, k)->isEnabled());
            }
        }
    }
}

TEST_F(FacColorTemplateViewControllerTest, ScrolledPagesRenderOnceAndApplyUsesTheDispatch) {
    FacColorTemplateViewController* tool = open();
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(passesDone(tool));
    // Opening renders only the first page of the first category.
    EXPECT_EQ(tool->renderedPageCount(), 1);
    platform::ScrollView* scroll = tool->scrollView(0);
    const qreal w = scroll->bounds().width();
    scroll->setContentOffset(QPointF(w, 0));
    ASSERT_TRUE(passesDone(tool));
    testsupport::settle();
    EXPECT_EQ(tool->pageControl(0)->currentPage(), 1);
    EXPECT_TRUE(tool->isPageLoaded(0, 1));
    // Moving back and forth between pages already made must not start new renders, so the count
    // stays at two.
    for (const qreal x : {0.0, w, 0.0, w}) {
        scroll->setContentOffset(QPointF(x, 0));
        testsupport::settle();
    }
    ASSERT_TRUE(passesDone(tool));
    EXPECT_EQ(tool->renderedPageCount(), 2);

    // "Invert Image" is deterministic: the applied photo must be exactly the dispatch's result.
    const QString effect = QStringLiteral("Invert Image");
    int index = -1;
    // The effect's cell index is read from the packaged catalogue rather than fixed, so a
    // reordered catalogue still taps the right cell.
    const QList<EffectCatalogue::Page> pages = EffectCatalogue::loadFromPackage().pages(0);
    ASSERT_GE(pages.size(), 2);
    index = static_cast<int>(pages[1].indexOf(effect));
    ASSERT_GE(index, 0) << "the catalogue's second Common page lists " << effect.toStdString();
    const QImage working = photo->modifyImage();

    // The cell is on page 1, the page scrolled to above.
    testsupport::tap(tool->cellButton(0, 1, index));
    ASSERT_TRUE(previewShown(tool));
    EXPECT_EQ(tool->currentDoneEffect(), effect);
    EXPECT_EQ(tool->topTitleLable()->text(), effect);
    // The preview is made at preview size, not at the working rendition's size.
    EXPECT_EQ(tool->previewImageView()->image().size(), photo->previewImage().size());
    // Showing a preview already marks the photo changed; cancelling, in the next test, clears it.
    EXPECT_TRUE(photo->imageHaveChanged());

    // A/B shows the unedited picture; a tap on the preview brings the effect back.
    testsupport::tap(tool->resultPreNonButton());
    testsupport::settle();
    EXPECT_EQ(tool->origionImageView()->alpha(), 1.0);
    tool->touchesBeganOnPreview();
    testsupport::settle();
    EXPECT_EQ(tool->origionImageView()->alpha(), 0.0);
    EXPECT_EQ(tool->topTitleLable()->text(), effect);

    // Save must add one undo step and return to the editor.
    const int stepBefore = editor->undoService()->currentStep();
    testsupport::tap(tool->resultPreSaveButton());
    testsupport::settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->undoService()->currentStep(), stepBefore + 1);
    // Computed from the working rendition captured before any tap, and compared pixel for pixel.
    const std::optional<QImage> expected =
        EffectDispatch::getResultImageInCurrentEffect(working, effect);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(photo->modifyImage(), *expected);
}

TEST_F(FacColorTemplateViewControllerTest, CancelledPreviewLeavesThePhotoUnchanged) {
    FacColorTemplateViewController* tool = open();
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(passesDone(tool));
    // Cell 1 of the first page; any cell whose effect gives a picture would do.
    testsupport::tap(tool->cellButton(0, 0, 1));
    ASSERT_TRUE(previewShown(tool));
    testsupport::tap(tool->resultPreCancelButton());
    testsupport::settle();
    // Cancel hides the result view and clears the changed flag that the preview set.
    EXPECT_EQ(tool->resultPreviewImageView()->alpha(), 0.0);
    EXPECT_FALSE(photo->imageHaveChanged());
    // The same thumbnail again shows the kept preview without rendering.
    const QImage kept = tool->previewImageView()->image();
    // No wait here: the kept preview is shown at once, and the same cacheKey proves the image was
    // reused rather than rendered again.
    testsupport::tap(tool->cellButton(0, 0, 1));
    EXPECT_EQ(tool->resultPreviewImageView()->alpha(), 1.0);
    EXPECT_EQ(tool->previewImageView()->image().cacheKey(), kept.cacheKey());
}

TEST_F(FacColorTemplateViewControllerTest, ClosingWhileWorkRunsDropsItsResults) {
    FacColorTemplateViewController* tool = open();
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(passesDone(tool));
    // A page of thumbnails and a preview are under way when Back closes the screen.
    tool->scrollView(0)->setContentOffset(QPointF(tool->scrollView(0)->bounds().width(), 0));
    tool->effectaction(tool->cellButton(0, 0, 2));
    tool->backSaveAsk();
    const QPointer<FacColorTemplateViewController> alive(tool);
    ASSERT_TRUE(QTest::qWaitFor([&alive] { return alive.isNull(); }, 10000));
    // Long enough for both workers to finish; their results must find no screen and leave the
    // photo unchanged.
    QTest::qWait(300);  // the workers end; what they bring finds no screen
    testsupport::settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_FALSE(photo->imageHaveChanged());
}

// The screen on a catalogue the test writes into a package of its own.
class OwnCatalogueTest : public testsupport::UiTest {
protected:
    // The window's root is cleared before the navigation controller is deleted, and settle runs
    // queued work before the base teardown.
    void TearDown() override {
        window()->setRootViewController(nullptr);
        delete navigation;
        testsupport::settle();
        UiTest::TearDown();
    }
    // Pushes the screen on `photo` with `catalogue` as the package's, once its first page is made.
    FacColorTemplateViewController* openWithCatalogue(const std::shared_ptr<COImage>& photo,
                                                      const QByteArray& catalogue) {
        // The catalogue is written first, then read back through EffectCatalogue to confirm the
        // package finds it.
        EXPECT_TRUE(package.writeFile(QStringLiteral("ColorTemplates.plist"), catalogue));
        // Where the package keeps the catalogue.
        EXPECT_FALSE(EffectCatalogue::loadFromPackage().isEmpty()) << "catalogue not found";
        // A fresh navigation controller with a plain root screen, so the tool is pushed on its own
        // without an editor.
        navigation = new platform::NavigationController(new platform::ViewController);
        window()->setRootViewController(navigation);
        auto* tool = new FacColorTemplateViewController;
        tool->setPhoto(photo);
        navigation->pushViewControllerAnimated(tool, false);
        testsupport::settle();
        // Returns only after the first page's thumbnails are made, so tests can read cells at
        // once.
        EXPECT_TRUE(passesDone(tool));
        testsupport::settle();
        return tool;
    }

    testsupport::TemporaryPackage package;
    // A QPointer reads null if the controller is destroyed elsewhere, in which case TearDown's
    // delete does nothing.
    QPointer<platform::NavigationController> navigation;
};

// Effects that give no picture: a name outside the dispatch and an effect whose overlay is
// missing from the package.
class ColourTemplatesWithoutPicturesTest : public OwnCatalogueTest {};

TEST_F(ColourTemplatesWithoutPicturesTest, EffectWithoutAPictureNeverReachesThePhoto) {
    // A photo made directly rather than filed, since no editor is opened here.
    auto photo = COImage::create();
    photo->setModifyImage(gradientPicture({300, 200}));
    // One Common page with three names: the first gives a picture, the other two do not.
    FacColorTemplateViewController* tool =
        openWithCatalogue(photo, R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>Common</key><array><array>
<string>Invert Image</string><string>Brush Strokes</string><string>Lomo</string>
</array></array>
</dict></plist>)");

    EXPECT_FALSE(tool->cellThumbnail(0, 0, 0)->image().isNull());
    // Cells 1 and 2 get no thumbnail and stay disabled.
    for (const int k : {1, 2}) {
        EXPECT_TRUE(tool->cellThumbnail(0, 0, k)->image().isNull());
        EXPECT_FALSE(tool->cellButton(0, 0, k)->isEnabled());
    }
    const QImage working = photo->modifyImage();
    // Chosen anyway (as before its thumbnail arrived): no preview, and nothing to apply.
    tool->effectaction(tool->cellButton(0, 0, 1));
    // No preview will appear, so previewShown would time out; waiting for input to return is
    // enough to know the pass ended.
    ASSERT_TRUE(
        QTest::qWaitFor([tool] { return tool->view()->isUserInteractionEnabled(); }, 20000));
    testsupport::settle();
    // The result view stays hidden and no effect is recorded as chosen.
    EXPECT_EQ(tool->resultPreviewImageView()->alpha(), 0.0);
    EXPECT_FALSE(tool->currentDoneEffect().has_value());
    EXPECT_FALSE(photo->imageHaveChanged());
    // Saving with no chosen effect must leave the working rendition as it was.
    tool->saveCurrentImage();
    EXPECT_EQ(photo->modifyImage(), working);
}

// A catalogue of the reader's own: every page of a long category is browsable.
class ColourTemplatesOfALongCategoryTest : public OwnCatalogueTest {};

TEST_F(ColourTemplatesOfALongCategoryTest, EveryPageShowsItsThumbnailsRowByRow) {
    // Seven pages in Common; the first holds seven names, repeats included, so its cells fill two
    // rows of three and one more.
    constexpr int kPages = 7;
    const QStringList firstPage{QStringLiteral("Invert Image"), QStringLiteral("Sepia"),
                                QStringLiteral("X-ray"),        QStringLiteral("Solarize"),
                                QStringLiteral("Invert Image"), QStringLiteral("Sepia"),
                                QStringLiteral("X-ray")};
    QString pages = QStringLiteral("<array>");
    for (const QString& name : firstPage) {
        pages += QStringLiteral("<string>%1</string>").arg(name);
    }
    pages += QStringLiteral("</array>");
    // Pages 1 to 6 hold two names each; the Art category is added so the catalogue has a second
    // category.
    for (int p = 1; p < kPages; ++p) {
        pages +=
            QStringLiteral("<array><string>Invert Image</string><string>Sepia</string></array>");
    }
    auto photo = COImage::create();
    photo->setModifyImage(gradientPicture({300, 200}));
    FacColorTemplateViewController* tool = openWithCatalogue(
        photo, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                              "<dict><key>Common</key><array>%1</array>"
                              "<key>Art</key><array><array><string>Sepia</string></array></array>"
                              "</dict></plist>")
                   .arg(pages)
                   .toUtf8());

    // The page control shows one dot per page of the category.
    EXPECT_EQ(tool->pageControl(0)->numberOfPages(), kPages);
    for (int k = 0; k < firstPage.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(tool->cellButton(0, 0, k), nullptr);
        EXPECT_FALSE(tool->cellThumbnail(0, 0, k)->image().isNull());
        // Three cells a row, 90 points apart; rows 107 points apart.
        EXPECT_EQ(tool->cellButton(0, 0, k)->superview()->frame().topLeft(),
                  QPointF(90 * (k % 3), 107 * (k / 3)));
    }
    // The last page renders when it is scrolled to, as any other.
    platform::ScrollView* scroll = tool->scrollView(0);
    // Jumps straight from the first page to the last, past the pages in between.
    scroll->setContentOffset(QPointF(scroll->bounds().width() * (kPages - 1), 0));
    ASSERT_TRUE(passesDone(tool));
    testsupport::settle();
    EXPECT_EQ(tool->pageControl(0)->currentPage(), kPages - 1);
    EXPECT_TRUE(tool->isPageLoaded(0, kPages - 1));
    // The page before the last stays unmade, so only the page scrolled to is rendered, not those
    // passed over.
    EXPECT_FALSE(tool->isPageLoaded(0, kPages - 2));
    // Cell 1 of the last page gets a thumbnail like any other.
    EXPECT_FALSE(tool->cellThumbnail(0, kPages - 1, 1)->image().isNull());
}

}  // namespace

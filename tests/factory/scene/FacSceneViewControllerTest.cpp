#include "factory/scene/FacSceneViewController.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

#include "SceneFixtures.h"
#include "download/face/RpkDownloadUtil.h"
#include "download/store/DownloadItemDO.h"
#include "factory/editor/FacMenuTable.h"
#include "factory/editor/FacUndoService.h"
#include "factory/scene/FacSceneFlattener.h"
#include "factory/scene/FacSceneView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PgvScrollView.h"
#include "platform/ui/Window.h"
#include "shell/image/COImage.h"
#include "support/EditorHelpers.h"
#include "support/LogCapture.h"
#include "support/UiHelpers.h"

namespace {

const QString kTool = QStringLiteral("FacSceneViewController");

// A downloaded card scene in Caches, recorded in the index; `truncated` keeps only the first half
// of its picture, whose header still reads well.
void installScene(const QString& id, bool truncated = false) {
    const QString folder = QStringLiteral("/downloads/CARDSCENE/%1").arg(id);
    const QRect window(20, 30, 100, 120);
    QByteArray png = rpkfixtures::scenePng(id, Qt::darkGreen, QSize(160, 200), window);
    if (truncated) {
        png.truncate(png.size() / 2);
    }
    const QList<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("scene.png"), png},
        {QStringLiteral("rect.json"), rpkfixtures::sceneRectJson(window)}};
    for (const auto& [name, bytes] : files) {
        const QString path = RpkDownloadUtil::dataCacheFilePath(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    DownloadItemDO item;
    item.setResId(id);
    item.setRestype(QStringLiteral("CARDSCENE"));
    item.setFiletype(QStringLiteral("ZIP"));
    item.setDlUrl(QStringLiteral("http://127.0.0.1/%1").arg(id));
    item.setPath(folder);
    ASSERT_TRUE(RpkDownloadUtil::saveDownloadedItem(item));
}

class FacSceneViewControllerTest : public testsupport::EditorTest {
protected:
    // The tool opened on a photo of that picture.
    FacSceneViewController* openOn(const QImage& picture) {
        photo = testsupport::filedPhoto(false, qRgb(10, 20, 30));
        if (!photo) {
            return nullptr;
        }
        photo->setImageHaveChanged(true);
        photo->setModifyImage(picture);
        photo->setImageHaveChanged(false);
        openEditor(photo);
        auto* tool = qobject_cast<FacSceneViewController*>(openTool(kTool));
        testsupport::settle();
        return tool;
    }
    static QImage halves(const QSize& size) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(qRgb(30, 90, 200));
        for (int y = 0; y < size.height() / 2; ++y) {
            for (int x = 0; x < size.width(); ++x) {
                picture.setPixel(x, y, qRgb(220, 160, 40));
            }
        }
        return picture;
    }
    // A black and white pattern one pixel fine, white at the top left.
    static QImage checker(const QSize& size) {
        QImage picture(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                line[x] = (x + y) % 2 == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            }
        }
        return picture;
    }
    // The tool on a photo of that picture, its built-in scene set: the photo's view; null when
    // the scene could not be set.
    platform::ImageView* setSceneOn(const QImage& picture) {
        sceneTool = openOn(picture);
        if (!sceneTool) {
            return nullptr;
        }
        sceneTool->setScene(FacSceneViewController::kSetSceneTag);
        testsupport::settle();
        EXPECT_EQ(sceneTool->sceneState(), FacSceneViewController::SceneState::Editing);
        return sceneTool->sceneState() == FacSceneViewController::SceneState::Editing
                   ? sceneTool->sceneView()->tapSubview()
                   : nullptr;
    }
    static QString pageText(FacSceneViewController* tool) {
        return tool->pageLabel()->displayedText();
    }

    std::shared_ptr<COImage> photo;
    FacSceneViewController* sceneTool = nullptr;  // set by setSceneOn
};

// The scene group button opens the tool by its class name.
TEST_F(FacSceneViewControllerTest, OpensFromTheEditorByClassName) {
    const auto filed = testsupport::filedPhoto(false, qRgb(120, 90, 60));
    ASSERT_NE(filed, nullptr);
    openEditor(filed);
    LogCapture log;
    testsupport::tap(editor->groupButton(FacMenuGroup::Scene));
    testsupport::settle();
    EXPECT_FALSE(log.contains(QStringLiteral("Not available yet")));
    platform::ViewController* screen = navigation->topViewController();
    ASSERT_NE(screen, editor);
    EXPECT_EQ(QString::fromLatin1(screen->metaObject()->className()), kTool);
    EXPECT_NE(platform::localizedString(kTool), kTool);  // its hint text
}

// With no downloads a category has its built-in scene and the download page.
TEST_F(FacSceneViewControllerTest, ACategoryWithoutDownloadsHasTwoPages) {
    FacSceneViewController* tool = openOn(halves(QSize(120, 160)));
    ASSERT_NE(tool, nullptr);
    for (const int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        tool->clickBottomButton(type);
        testsupport::settle();
        EXPECT_EQ(tool->sceneType(), type);
        EXPECT_EQ(tool->numberOfScene(), 1);
        EXPECT_EQ(tool->ttSceneScrollView()->numberOfPages(), 2);
        EXPECT_EQ(pageText(tool), QStringLiteral("1 / 1"));
        tool->scrollToRight();
        EXPECT_EQ(pageText(tool), QStringLiteral("↓"));
        tool->scrollToRight();  // nothing past the download page
        EXPECT_EQ(tool->ttSceneScrollView()->centerPageIndex(), 1);
    }
}

// Whether the window, drawn, shows the page arrow whose left edge is at `x` in the page row: it
// draws otherwise with that arrow hidden.
bool arrowDrawn(FacSceneViewController* tool, qreal x) {
    const QList<platform::Button*> arrows =
        testsupport::findViewsOfType<platform::Button>(tool->view());
    for (platform::Button* arrow : arrows) {
        if (arrow->frame() != QRectF(x, 0, 30, 30)) {
            continue;
        }
        platform::Window* window = arrow->window();
        const QImage shown = window->grab().toImage();
        arrow->setHidden(true);
        const QImage without = window->grab().toImage();
        arrow->setHidden(false);
        return shown != without;
    }
    ADD_FAILURE() << "no page arrow at x " << x;
    return false;
}

// With the one built-in scene the back arrows are not drawn and the forward ones are, for the
// download page lies ahead; a tap on the forward arrow reaches it, where only the back arrows show.
TEST_F(FacSceneViewControllerTest, PageArrowsShowOnlyWhereAPageLies) {
    FacSceneViewController* tool = openOn(halves(QSize(120, 160)));
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->numberOfScene(), 1);
    const qreal first = 4, left = 40, right = 250, last = 286;
    EXPECT_FALSE(arrowDrawn(tool, first));
    EXPECT_FALSE(arrowDrawn(tool, left));
    EXPECT_TRUE(arrowDrawn(tool, right));
    EXPECT_TRUE(arrowDrawn(tool, last));
    for (platform::Button* arrow : testsupport::findViewsOfType<platform::Button>(tool->view())) {
        if (arrow->frame() == QRectF(right, 0, 30, 30)) {
            testsupport::tap(arrow);
        }
    }
    testsupport::settle();
    EXPECT_EQ(pageText(tool), QStringLiteral("↓"));
    EXPECT_TRUE(arrowDrawn(tool, first));
    EXPECT_TRUE(arrowDrawn(tool, left));
    EXPECT_FALSE(arrowDrawn(tool, right));
    EXPECT_FALSE(arrowDrawn(tool, last));
}

// Reloading keeps the page, but never past the download page of a list that shrank.
TEST_F(FacSceneViewControllerTest, PageIndexIsClampedAfterTheListShrinks) {
    installScene(QStringLiteral("one"));
    installScene(QStringLiteral("two"));
    FacSceneViewController* tool = openOn(halves(QSize(120, 160)));
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->numberOfScene(), 3);
    tool->scrollToLastPage();
    EXPECT_EQ(tool->ttSceneScrollView()->centerPageIndex(), 3);

    // Both downloads' files go while the download dialog is open.
    ASSERT_TRUE(QDir(RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/CARDSCENE")))
                    .removeRecursively());
    tool->resourceBatchControllerDidDismiss();
    testsupport::settle();
    EXPECT_EQ(tool->numberOfScene(), 1);
    EXPECT_EQ(tool->ttSceneScrollView()->centerPageIndex(), 1);
    EXPECT_EQ(pageText(tool), QStringLiteral("↓"));
    EXPECT_TRUE(RpkDownloadUtil::getResourceListByType(QStringLiteral("CARDSCENE")).isEmpty());
}

// A picture whose header reads well but whose pixels do not leaves the list once its page is
// built, and the page kept is clamped to the shorter list.
TEST_F(FacSceneViewControllerTest, APictureThatFailsToDecodeLeavesTheList) {
    installScene(QStringLiteral("broken"), true);
    FacSceneViewController* tool = openOn(halves(QSize(120, 160)));
    ASSERT_NE(tool, nullptr);
    tool->scrollToLastPage();
    testsupport::settle();
    EXPECT_EQ(tool->numberOfScene(), 1);
    EXPECT_EQ(tool->ttSceneScrollView()->numberOfPages(), 2);
    EXPECT_EQ(tool->ttSceneScrollView()->centerPageIndex(), 1);
    EXPECT_EQ(pageText(tool), QStringLiteral("↓"));
}

// Preview and Apply straight from editing both draw the photo at its own density, so Apply gives
// the same picture either way, at the scene picture's size.
TEST_F(FacSceneViewControllerTest, ApplyWithAndWithoutPreviewAgree) {
    const QSize photoSize(1200, 1600);
    FacSceneViewController* tool = openOn(halves(photoSize));
    ASSERT_NE(tool, nullptr);
    const auto scene = tool->getCurrentImageDOById(0);
    ASSERT_NE(scene, nullptr);

    QImage applied[2];
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "after Preview" : "without Preview");
        photo->setModifyImage(halves(photoSize));
        tool->setScene(FacSceneViewController::kSetSceneTag);
        testsupport::settle();
        ASSERT_EQ(tool->sceneState(), FacSceneViewController::SceneState::Editing);
        EXPECT_TRUE(photo->imageHaveChanged());
        EXPECT_TRUE(tool->topBarSaveButton()->isEnabled());
        // The photo opens fitted: 255 points wide, so 1200 / 255 pixels a point.
        if (preview) {
            tool->pressPreview();
            testsupport::settle();
            EXPECT_EQ(tool->sceneState(), FacSceneViewController::SceneState::Previewing);
        } else {
            tool->makeCurrentBackImage();  // what Apply does first without a preview
        }
        const QSizeF page = tool->contentView()->bounds().size();
        const auto* flattened = qobject_cast<platform::ImageView*>(
            tool->ttSceneScrollView()->pageViewAtIndex(0)->viewWithTag(
                FacSceneViewController::kFlattenedTag));
        ASSERT_NE(flattened, nullptr);
        EXPECT_NEAR(flattened->image().width(), page.width() * 1200 / 255, 1.0);
        EXPECT_NEAR(flattened->image().height(), page.height() * 1200 / 255, 1.0);
        tool->saveCurrentImage();
        applied[preview ? 1 : 0] = photo->modifyImage();
        EXPECT_EQ(applied[preview ? 1 : 0].size(), scene->pixelSize());
        tool->pressReselect();
        testsupport::settle();
        EXPECT_EQ(tool->sceneState(), FacSceneViewController::SceneState::Choosing);
        EXPECT_FALSE(photo->imageHaveChanged());
    }
    ASSERT_EQ(applied[0].size(), applied[1].size());
    double difference = 0;
    for (int y = 0; y < applied[0].height(); ++y) {
        for (int x = 0; x < applied[0].width(); ++x) {
            const QRgb a = applied[0].pixel(x, y);
            const QRgb b = applied[1].pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                          std::abs(qBlue(a) - qBlue(b));
        }
    }
    EXPECT_LT(difference / (applied[0].width() * applied[0].height() * 3), 2.0);
    // The photo shows through the window: its middle holds one of the photo's two colours.
    const QPoint middle = scene->defaultImageRect().center().toPoint();
    const QRgb shown = applied[0].pixel(middle);
    EXPECT_TRUE(testsupport::closeTo(QColor(shown), QColor(qRgb(30, 90, 200))) ||
                testsupport::closeTo(QColor(shown), QColor(qRgb(220, 160, 40))));
}

// Flattened at its own density, an upright photo is copied pixel for pixel: a pattern one pixel
// fine comes through unblurred, from a whole pixel of the layer near where the photo lies. A
// turned photo is drawn turned, so it shows there too, only resampled.
TEST_F(FacSceneViewControllerTest, AnUprightPhotoIsFlattenedPixelForPixel) {
    platform::ImageView* picture = setSceneOn(checker(QSize(1200, 1600)));
    ASSERT_NE(picture, nullptr);

    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "upright");
        if (turned) {
            sceneTool->sceneView()->setViewTransform(QTransform().rotate(10));
        }
        // Where the photo lies in the layer, a layer pixel for each photo pixel.
        const qreal a = 1200 / picture->frame().width();
        const QPointF origin = picture->frame().topLeft() * a;
        const QImage flattened =
            FacSceneFlattener::flatten(sceneTool->contentView(), sceneTool->sceneView());
        ASSERT_FALSE(flattened.isNull());
        // Views are put back as they were.
        EXPECT_NEAR(picture->frame().width() * a, 1200, 1e-6);
        const QPoint middle = (origin + QPointF(600, 800)).toPoint();
        int exact = 0;
        int sum = 0;
        for (int x = middle.x() - 50; x < middle.x() + 50; ++x) {
            const QRgb shown = flattened.pixel(x, middle.y());
            exact += shown == qRgb(255, 255, 255) || shown == qRgb(0, 0, 0) ? 1 : 0;
            sum += qGray(shown);
        }
        if (!turned) {
            EXPECT_EQ(exact, 100);
            // Copied from a whole pixel at most half a pixel from where the photo lies.
            const QPoint corner(int(std::round(origin.x())), int(std::round(origin.y())));
            EXPECT_EQ(flattened.pixel(corner), qRgb(255, 255, 255));
            EXPECT_EQ(flattened.pixel(corner + QPoint(1, 0)), qRgb(0, 0, 0));
        } else {
            EXPECT_LT(exact, 100);  // resampled
        }
        EXPECT_NEAR(sum / 100.0, 128, 24);  // the pattern's mean, drawn either way
    }
}

// An upright photo laid off the pixel grid of the layer (k + 0.4 across, m + 0.6 down) is still
// copied pixel for pixel, from the whole pixel nearest to where it lies (k, m + 1): every pixel
// of it comes through exactly. Each pixel differs from its neighbours and tells where it is, so
// a blend or a shift shows.
TEST_F(FacSceneViewControllerTest, AnUprightPhotoOffThePixelGridIsCopiedFromTheNearestPixel) {
    const QSize size(1200, 1600);
    QImage pattern(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pattern.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            line[x] = qRgb((x + y) % 2 * 255, (x * 37) & 255, (y * 53) & 255);
        }
    }
    platform::ImageView* picture = setSceneOn(pattern);
    ASSERT_NE(picture, nullptr);

    // A layer pixel for each photo pixel.
    const qreal a = size.width() / picture->frame().width();
    const int k = int(std::floor(picture->frame().x() * a));
    const int m = int(std::floor(picture->frame().y() * a));
    picture->setFrame(QRectF(QPointF((k + 0.4) / a, (m + 0.6) / a), picture->frame().size()));
    const QImage flattened =
        FacSceneFlattener::flatten(sceneTool->contentView(), sceneTool->sceneView());
    ASSERT_FALSE(flattened.isNull());
    // Every photo pixel inside the flattened picture, its one-pixel rim left out (what lies
    // beyond the photo is not the photo's).
    const QPoint nearest(k, m + 1);
    const QRect shown = QRect(nearest, size).intersected(flattened.rect()).adjusted(1, 1, -1, -1);
    ASSERT_GT(shown.width() * shown.height(), size.width() * size.height() / 4);
    qint64 wrong = 0;
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        for (int x = shown.left(); x <= shown.right(); ++x) {
            wrong += flattened.pixel(x, y) == pattern.pixel(QPoint(x, y) - nearest) ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << shown.width() * shown.height() << " pixels";
}

// Each press of Reselect or Preview/Re-edit runs the one action of the current state; a scene
// opened again starts from its fitted, unturned photo.
// What the window shows of a button's title: the box of the pixels that the title changes, how
// far their lightness moves (how well the title reads on its ground), and the box of the dark
// marks the button shows under the title (its glyph) across its middle.
struct SeenTitle {
    QRect title;
    int contrast = 0;
    QRect marks;
};

SeenTitle seeTitle(platform::View* button, platform::View* title) {
    platform::Window* window = button->window();
    const qreal scale = window->scale();
    const QRectF inWindow = button->convertRectToView(button->bounds(), nullptr);
    const QRect pixels = QRectF(inWindow.topLeft() * scale, inWindow.size() * scale).toRect();
    const QImage shown = window->grab().toImage();
    title->setHidden(true);
    const QImage bare = window->grab().toImage();
    title->setHidden(false);
    SeenTitle seen;
    qint64 moved = 0;
    int count = 0;
    // A band across the pill's middle: clear of its rounded ends' corners, which show the bar.
    const QRect inside =
        pixels.adjusted(int(4 * scale), int(14 * scale), -int(4 * scale), -int(14 * scale));
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const int a = QColor(shown.pixel(x, y)).lightness();
            const int b = QColor(bare.pixel(x, y)).lightness();
            if (shown.pixel(x, y) != bare.pixel(x, y)) {
                seen.title |= QRect(x, y, 1, 1);
                moved += std::abs(a - b);
                ++count;
            }
            if (inside.contains(x, y) && b < 110) {
                seen.marks |= QRect(x, y, 1, 1);
            }
        }
    }
    seen.contrast = count > 0 ? int(moved / count) : 0;
    return seen;
}

// The edit bar's Reselect and Preview draw their titles beside their glyphs, not over them, and
// every title on a cream pill (Use too) reads dark on light.
TEST_F(FacSceneViewControllerTest, TitlesOnThePillsReadClearOfTheirGlyphs) {
    FacSceneViewController* tool = openOn(halves(QSize(300, 400)));
    ASSERT_NE(tool, nullptr);
    platform::View* use = testsupport::findViewWithText(
        tool->view(), platform::localizedString(QStringLiteral("FacSceneBtn_Scene")));
    ASSERT_NE(use, nullptr);
    const SeenTitle useSeen = seeTitle(use, use);
    EXPECT_FALSE(useSeen.title.isEmpty());
    EXPECT_GE(useSeen.contrast, 60) << "Use does not stand out from its pill";

    testsupport::tap(tool->ttSceneScrollView()->pageViewAtIndex(0));
    testsupport::settle();
    ASSERT_EQ(tool->sceneState(), FacSceneViewController::SceneState::Editing);
    for (platform::Button* button : {tool->editCancelButton(), tool->editDoneButton()}) {
        SCOPED_TRACE(button->displayedText().toStdString());
        const SeenTitle seen = seeTitle(button, button->titleLabel());
        ASSERT_FALSE(seen.title.isEmpty()) << "no title drawn";
        EXPECT_FALSE(seen.marks.isEmpty()) << "no glyph drawn";
        EXPECT_FALSE(seen.title.intersects(seen.marks)) << "the title lies over the glyph";
        EXPECT_GE(seen.contrast, 60) << "the title does not stand out from its pill";
    }
}

TEST_F(FacSceneViewControllerTest, ButtonsFollowTheState) {
    FacSceneViewController* tool = openOn(halves(QSize(300, 400)));
    ASSERT_NE(tool, nullptr);
    tool->pressPreview();  // choosing: nothing
    EXPECT_EQ(tool->sceneState(), FacSceneViewController::SceneState::Choosing);
    // A tap on the scene's page opens it.
    testsupport::tap(tool->ttSceneScrollView()->pageViewAtIndex(0));
    testsupport::settle();
    ASSERT_EQ(tool->sceneState(), FacSceneViewController::SceneState::Editing);
    EXPECT_EQ(tool->currentSceneIndex(), 0);
    // One finger drags the photo from its second move on.
    const QRectF fitted = tool->sceneView()->tapSubview()->frame();
    testsupport::drag(tool->sceneView(), QPointF(150, 150), QPointF(170, 140));
    testsupport::settle();
    EXPECT_NE(tool->sceneView()->tapSubview()->frame().topLeft(), fitted.topLeft());
    tool->sceneView()->setViewTransform(QTransform().rotate(30));
    tool->pressPreview();
    testsupport::settle();
    EXPECT_EQ(tool->sceneState(), FacSceneViewController::SceneState::Previewing);
    EXPECT_EQ(tool->editDoneButton()->displayedText(),
              platform::localizedString(QStringLiteral("FacSceneBtn_Reedit")));
    tool->pressPreview();
    testsupport::settle();
    EXPECT_EQ(tool->sceneState(), FacSceneViewController::SceneState::Editing);
    EXPECT_EQ(tool->editDoneButton()->displayedText(),
              platform::localizedString(QStringLiteral("FacSceneBtn_Preview")));
    tool->pressReselect();
    testsupport::settle();
    EXPECT_EQ(tool->sceneState(), FacSceneViewController::SceneState::Choosing);
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
    EXPECT_EQ(tool->bottomButtonView()->alpha(), 1);
    EXPECT_EQ(tool->bottomToolBar()->alpha(), 0);

    const QPointer<FacSceneView> old = tool->sceneView();
    tool->setScene(FacSceneViewController::kSetSceneTag);
    testsupport::settle();
    EXPECT_NE(tool->sceneView(), old.data());
    EXPECT_TRUE(tool->sceneView()->viewTransform().isIdentity());
    EXPECT_EQ(tool->sceneView()->tapSubview()->frame(), QRectF(32.5, 30, 255, 340));
}

}  // namespace

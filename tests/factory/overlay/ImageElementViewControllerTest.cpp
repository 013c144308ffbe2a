/*
 * Drives the overlay tools (blush, wig, pupil, eyelash, eyebrow and eye shadow) through an opened
 * editor. Each test writes a blue photo, opens a tool by its controller name and inspects or
 * operates its strip, overlay layer, mode buttons and top-bar buttons. Download index entries and
 * files are written by hand to check how a tool adds downloaded packs to its list and drops
 * entries it does not list. A fake resource server, reached through an environment variable,
 * serves the pack list. Applying, comparing and resetting are checked through the pixels of the
 * flattened photo and the photo's changed flag.
 */
#include "factory/overlay/ImageElementViewController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "FakeResourceServer.h"
#include "download/face/RpkDownloadUtil.h"
#include "download/screens/RpkResourceBatchController.h"
#include "download/store/DownloadItemDO.h"
#include "download/store/EncodedDownloadImage.h"
#include "factory/editor/FacImageView.h"
#include "factory/editor/FacUndoService.h"
#include "factory/overlay/ImageElementMngView.h"
#include "factory/overlay/TrkScrollView.h"
#include "factory/overlay/TrkScrollViewCell.h"
#include "factory/overlay/TrkTableCellButton.h"
#include "factory/overlay/ZoomRotateEditView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "shell/image/COImage.h"
#include "shell/image/ProjectUtil.h"
#include "support/AlertHelpers.h"
#include "support/EditorHelpers.h"
#include "support/UiHelpers.h"

namespace {

using testsupport::settle;
using testsupport::tap;

// The two colours are far apart, so a sampled pixel tells at once whether the photo or the sticker
// lies on top.
constexpr QRgb kPhotoBlue = qRgb(0, 0, 255);
constexpr QRgb kStickerRed = qRgb(255, 0, 0);

QImage filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Returns a frame twice the size with the same centre. For example, (10, 20, 100, 50) becomes
// (-40, -5, 200, 100); every tool but the wig shows the photo this way.
QRectF doubledAboutCentre(const QRectF& frame) {
    return {frame.x() - frame.width() / 2, frame.y() - frame.height() / 2, 2 * frame.width(),
            2 * frame.height()};
}

// The frame a tool first gives the photo view: the working rendition's size fitted within the
// limits 340 and 280 and centred on (160, 250). It is recomputed here so frames can be compared
// exactly.
QRectF fittedStartFrame(const QSize& working) {
    return ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidthCenter(QSizeF(working), 340, 280,
                                                                      QPointF(160, 250));
}

// Creates the parent directories and writes the bytes, by default the three bytes "png". A failed
// ASSERT here returns only from this helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& data = "png") {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Adds a download index entry with the given id, type, file type and stored path, plus a loopback
// URL built from the id. It writes no file.
void record(const QString& id, const QString& type, const QString& fileType, const QString& path) {
    DownloadItemDO item;
    item.setResId(id);
    item.setRestype(type);
    item.setFiletype(fileType);
    item.setDlUrl(QStringLiteral("http://127.0.0.1/%1").arg(id));
    item.setPath(path);
    ASSERT_TRUE(RpkDownloadUtil::saveDownloadedItem(item));
}

// The ids the index lists for one type, in its order; tests use this to see which entries a tool
// removed.
QStringList indexIds(const QString& type) {
    QStringList ids;
    for (const auto& entry : RpkDownloadUtil::getResourceListByType(type)) {
        ids.append(entry->resId());
    }
    return ids;
}

// One parameter set for the open test: the controller name, the resource type, the built-in
// picture paths and whether the photo keeps its fitted size.
struct ElementTool {
    std::string name;
    std::string type;
    QStringList builtIns;  // package paths, in strip order
    bool keepsPhotoSize;
};

// Lets gtest print a parameter by its tool name instead of its raw bytes.
void PrintTo(const ElementTool& tool, std::ostream* out) {
    *out << tool.name;
}

// Expands a two-placeholder pattern for sets 1 to 3, two pictures each. The first arg fills %1 and
// the second fills %2, so "Blush/Blush_%1_%2.png" gives Blush_1_1, Blush_1_2, Blush_2_1 and so on,
// six paths in all.
QStringList paired(const QString& format) {
    QStringList names;
    for (int set = 1; set <= 3; ++set) {
        names << format.arg(set).arg(1) << format.arg(set).arg(2);
    }
    return names;
}

// Three paths from a one-placeholder pattern, numbered 1 to 3.
QStringList single(const QString& format) {
    return {format.arg(1), format.arg(2), format.arg(3)};
}

class ElementToolTest : public testsupport::EditorTest {
protected:
    // Stores the photo in the fixture and returns null without opening anything if the photo
    // cannot be made. The cast also yields null if the opened tool is not an
    // ImageElementViewController, which the tests catch with ASSERT_NE.
    ImageElementViewController* open(const QString& name, const QImage& picture) {
        photo = testsupport::filedPicture(picture);
        if (!photo) {
            return nullptr;
        }
        openEditor(photo);
        return qobject_cast<ImageElementViewController*>(openTool(name));
    }
    // The 600 x 800 blue photo used by tests that do not depend on which tool is open.
    ImageElementViewController* openBlush() {
        return open(QStringLiteral("FacBlushViewController"), filled(600, 800, kPhotoBlue));
    }
    // Adds the picture in strip order `row` as an overlay, as its cell's button does.
    static void pick(ImageElementViewController* tool, int row) {
        // A standalone button carrying only the row is passed, so the action runs without going
        // through the strip.
        TrkTableCellButton button;
        button.setRow(row);
        tool->elementButtonsAction(&button);
    }
    // A red square picture file of that side, made the one picture the tool offers.
    QString offerRedSquare(ImageElementViewController* tool, int side) {
        // Replaces the tool's whole picture list, so row 0 names this file.
        const QString path = documents() + QStringLiteral("/sticker.png");
        filled(side, side, kStickerRed).save(path);
        tool->setElementsPathArray({path});
        return path;
    }

    // Kept so tests can read the working rendition and the changed flag after the tool has acted
    // on the photo.
    std::shared_ptr<COImage> photo;
};

class ElementToolOpenTest : public ElementToolTest,
                            public ::testing::WithParamInterface<ElementTool> {};

// Each tool lists the download cell, then its built-in pictures from the package (drawn by the
// build), and opens in element mode with its panel up; all but the wig double the photo.
TEST_P(ElementToolOpenTest, ListsItsBuiltInPicturesAndOpensInElementMode) {
    // The strip holds one cell more than there are pictures, the download cell. The title and
    // caption must differ from their configuration keys. Element mode shows as operation type 1,
    // with the panel's bottom on the bottom view's top and Save disabled.
    ImageElementViewController* tool =
        open(QString::fromStdString(GetParam().name), filled(300, 400, kPhotoBlue));
    ASSERT_NE(tool, nullptr);
    settle();
    EXPECT_EQ(tool->getResType(), QString::fromStdString(GetParam().type));
    QStringList expected;
    for (const QString& name : GetParam().builtIns) {
        expected.append(ProjectUtil::pathForBundle(name));
        EXPECT_FALSE(QImage(ProjectUtil::pathForBundle(name)).isNull()) << name.toStdString();
    }
    EXPECT_EQ(tool->elementsPathArray(), expected);
    EXPECT_EQ(tool->numberOfscrollView(tool->selectionBoard()), expected.size() + 1);
    EXPECT_NE(tool->titleLable()->text(), tool->config().titleKey);
    EXPECT_NE(tool->sizeBtnLabel()->text(), tool->config().captionKey);

    // The expected start frame comes from the working rendition's size, not from the 300 x 400
    // picture passed in.
    const QRectF fitted = fittedStartFrame(photo->modifyImage().size());
    EXPECT_EQ(tool->currentImageView()->frame(),
              GetParam().keepsPhotoSize ? fitted : doubledAboutCentre(fitted));
    EXPECT_TRUE(tool->zoomButton()->isEnabled());
    EXPECT_FALSE(tool->showElementsButton()->isEnabled());
    EXPECT_EQ(tool->tapView()->operationType(), 1);
    EXPECT_EQ(tool->selectionBackground()->frame().bottom(), tool->bottomView()->frame().top());
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
}

// Blush, eyelash, eyebrow and eye shadow list six built-ins each, while wig and pupil list three.
// Only the wig keeps the photo at its fitted size.
INSTANTIATE_TEST_SUITE_P(
    Tools, ElementToolOpenTest,
    ::testing::Values(ElementTool{"FacBlushViewController", "BLUSH",
                                  paired(QStringLiteral("Blush/Blush_%1_%2.png")), false},
                      ElementTool{"FacWigViewController", "WIG",
                                  single(QStringLiteral("wig/Wig%1.png")), true},
                      ElementTool{"FacEyePupilViewController", "PUPIL",
                                  single(QStringLiteral("Pupil/Pupil%1.png")), false},
                      ElementTool{"FacEyeLashViewController", "EYELASH",
                                  paired(QStringLiteral("Eyelash/Eyelash_%1_%2.png")), false},
                      ElementTool{"FacEyeBrowViewController", "EYEBROW",
                                  paired(QStringLiteral("Eyebrow/Eyebrow_%1_%2.png")), false},
                      ElementTool{"FacEyeShadowViewController", "EYESHADOW",
                                  paired(QStringLiteral("eyeshadow/eyeshadow_%1_%2.png")), false}),
    [](const ::testing::TestParamInfo<ElementTool>& info) { return info.param.name; });

// Downloaded packs follow the built-in pictures; entries whose files are gone leave the index.
// Back from the pack screens the list is read again and the photo is not zoomed a second time.
TEST_F(ElementToolTest, ListsDownloadsAfterTheBuiltInOnesAndRepairsTheIndex) {
    const QString blush = QStringLiteral("BLUSH");
    // Four entries are recorded. There is a ZIP pack with two files under the cache path and a ZIP
    // pack whose only file lies under the data path. There is also a PNG whose file is never
    // written, and a WIG entry that belongs to another tool.
    record(QStringLiteral("pack"), blush, QStringLiteral("ZIP"),
           QStringLiteral("/downloads/BLUSH/p"));
    writeFile(RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/BLUSH/p/1.png")));
    writeFile(RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/BLUSH/p/2.png")));
    record(QStringLiteral("half"), blush, QStringLiteral("ZIP"),
           QStringLiteral("/downloads/BLUSH/h"));
    writeFile(RpkDownloadUtil::dataFilePath(QStringLiteral("/downloads/BLUSH/h/1.png")));
    record(QStringLiteral("gone"), blush, QStringLiteral("PNG"),
           QStringLiteral("/downloads/BLUSH/g.png"));
    record(QStringLiteral("wig"), QStringLiteral("WIG"), QStringLiteral("PNG"),
           QStringLiteral("/downloads/WIG/w.png"));

    ImageElementViewController* tool = openBlush();
    ASSERT_NE(tool, nullptr);
    settle();
    const QStringList builtIns = paired(QStringLiteral("Blush/Blush_%1_%2.png"));
    QStringList expected;
    for (const QString& name : builtIns) {
        expected.append(ProjectUtil::pathForBundle(name));
    }
    // Only the first pack's two files follow the built-ins, in the order they were written. The
    // other two BLUSH entries are also removed from the index.
    expected << RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/BLUSH/p/1.png"))
             << RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/BLUSH/p/2.png"));
    EXPECT_EQ(tool->elementsPathArray(), expected);
    EXPECT_EQ(indexIds(blush), QStringList({QStringLiteral("pack")}));
    // Another tool's entry is not this tool's to repair.
    EXPECT_EQ(indexIds(QStringLiteral("WIG")), QStringList({QStringLiteral("wig")}));

    // A pack downloaded while the pack screens were open.
    record(QStringLiteral("new"), blush, QStringLiteral("PNG"),
           QStringLiteral("/downloads/BLUSH/n.png"));
    writeFile(RpkDownloadUtil::dataFilePath(QStringLiteral("/downloads/BLUSH/n.png")));
    // The frame is taken before the dismissal, so the later check can show the photo was not
    // zoomed again.
    const QRectF zoomed = tool->currentImageView()->frame();
    // The tool sees this pair of calls when the pack screens close. The new PNG entry, whose file
    // lies under the data path, is then appended to the list.
    tool->resourceBatchControllerDidDismiss();
    tool->viewDidAppear(false);
    settle();
    expected << RpkDownloadUtil::dataFilePath(QStringLiteral("/downloads/BLUSH/n.png"));
    EXPECT_EQ(tool->elementsPathArray(), expected);
    EXPECT_EQ(tool->numberOfscrollView(tool->selectionBoard()), expected.size() + 1);
    EXPECT_EQ(tool->currentImageView()->frame(), zoomed);
}

// The strip's first cell is the download cell; the others show the pictures in list order and
// carry their row.
TEST_F(ElementToolTest, TheStripStartsWithTheDownloadCell) {
    ImageElementViewController* tool = openBlush();
    ASSERT_NE(tool, nullptr);
    settle();
    TrkScrollView* strip = tool->selectionBoard();
    // At least the download cell and two picture cells must be laid out.
    ASSERT_GE(strip->cellsArray().size(), 3);
    // Finds a cell's button among its direct subviews, or null if it has none.
    const auto cellButton = [](platform::View* cell) -> TrkTableCellButton* {
        for (platform::View* child : cell->subviews()) {
            if (auto* button = qobject_cast<TrkTableCellButton*>(child)) {
                return button;
            }
        }
        return nullptr;
    };
    auto* download = qobject_cast<TrkScrollViewCell*>(strip->viewForRowAtIndex(0));
    ASSERT_NE(download, nullptr);
    QStringList texts;
    for (platform::View* child : download->subviews()) {
        if (auto* label = qobject_cast<platform::Label*>(child)) {
            texts.append(label->text());
        }
    }
    // The download cell carries exactly one label, holding the localized DownloadNow text.
    EXPECT_EQ(texts, QStringList({platform::localizedString(QStringLiteral("DownloadNow"))}));
    auto* second = qobject_cast<TrkScrollViewCell*>(strip->viewForRowAtIndex(2));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(cellButton(second), nullptr);
    // Strip index 2 shows picture row 1: because the download cell comes first, a picture's cell
    // index is its row plus one.
    EXPECT_EQ(cellButton(second)->row(), 1);
    // The front image is the picture at that path, at its own pixel size.
    EXPECT_EQ(second->frontImageView()->image().size(),
              QImage(tool->elementsPathArray().at(1)).size());

    // Tapping a picture cell adds that picture as an overlay.
    tap(cellButton(second));
    settle();
    EXPECT_EQ(tool->tapView()->getTotalElementsCount(), 1);
}

// The download cell opens the pack list of the tool's type (from the fake resource server) with
// the tool as its delegate; when it closes, the tool lists what was downloaded meanwhile.
TEST_F(ElementToolTest, TheDownloadCellOpensThePackListOfItsType) {
    FakeResourceServer server;
    ASSERT_TRUE(server.start());
    FakeResourceServer::Pack pack;
    pack.batchId = QStringLiteral("wigs");
    pack.batchName = QStringLiteral("Wigs");
    pack.restype = QStringLiteral("WIG");
    pack.releaseDate = QStringLiteral("2013-06-01");
    server.addPack(pack);
    // The tool's pack screens read the server address from this variable. The guard restores the
    // old value after the test, or unsets the variable if the old value was empty.
    const QByteArray previous = qgetenv("PELMORA_RESOURCE_SERVER");
    qputenv("PELMORA_RESOURCE_SERVER", server.baseUrl().toUtf8());
    const auto restore = qScopeGuard([&previous] {
        if (previous.isEmpty()) {
            qunsetenv("PELMORA_RESOURCE_SERVER");
        } else {
            qputenv("PELMORA_RESOURCE_SERVER", previous);
        }
    });

    ImageElementViewController* tool =
        open(QStringLiteral("FacWigViewController"), filled(300, 400, kPhotoBlue));
    ASSERT_NE(tool, nullptr);
    settle();
    platform::View* download = tool->selectionBoard()->viewForRowAtIndex(0);
    ASSERT_NE(download, nullptr);
    // Takes the last button among the download cell's direct subviews.
    TrkTableCellButton* button = nullptr;
    for (platform::View* child : download->subviews()) {
        if (auto* candidate = qobject_cast<TrkTableCellButton*>(child)) {
            button = candidate;
        }
    }
    ASSERT_NE(button, nullptr);
    tap(button);
    // The tap presents a navigation controller modally; its top screen is the pack list, with the
    // tool as delegate.
    auto* dialog = qobject_cast<platform::NavigationController*>(navigation->modalViewController());
    ASSERT_NE(dialog, nullptr);
    auto* packs = qobject_cast<RpkResourceBatchController*>(dialog->topViewController());
    ASSERT_NE(packs, nullptr);
    EXPECT_EQ(packs->delegate(), static_cast<RpkResourceBatchControllerDelegate*>(tool));
    // The list loads from the fake server over the network, so the test waits up to 60 seconds for
    // its one WIG pack.
    ASSERT_TRUE(QTest::qWaitFor([packs] { return packs->dataArray().size() == 1; }, 60000))
        << "the WIG packs";

    // A wig is recorded while the list is open. Cancelling closes the list, and the tool then
    // lists that file after its three built-ins, four entries in all.
    record(QStringLiteral("w"), QStringLiteral("WIG"), QStringLiteral("PNG"),
           QStringLiteral("/downloads/WIG/w.png"));
    writeFile(RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/WIG/w.png")));
    packs->cancel();
    settle();
    EXPECT_EQ(tool->elementsPathArray().size(), 4);
    EXPECT_EQ(tool->elementsPathArray().last(),
              RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/WIG/w.png")));
}

// Apply flattens photo and overlays at the working rendition's own size: a 100-point square
// placed at the layer's centre on the doubled photo lands where the photo view's scale puts it.
TEST_F(ElementToolTest, ApplyFlattensAtTheWorkingSizeWithTheStickerInPlace) {
    ImageElementViewController* tool = openBlush();
    ASSERT_NE(tool, nullptr);
    settle();
    offerRedSquare(tool, 100);
    pick(tool, 0);
    // Picking a picture marks the photo changed and enables Save before anything has been applied.
    EXPECT_TRUE(photo->imageHaveChanged());
    EXPECT_TRUE(tool->topBarSaveButton()->isEnabled());

    const QSize working = photo->modifyImage().size();
    const QRectF photoFrame = tool->currentImageView()->frame();
    const QRectF layer = tool->tapView()->bounds();
    // The sticker's centre in the photo view, then in the working rendition's pixels.
    const QPointF centre(layer.width() / 2 - photoFrame.x(), layer.height() / 2 - photoFrame.y());
    // Converts photo-view points to working pixels. For example, a photo view 300 wide over a
    // working rendition 600 wide gives a scale of 2, so the 100-point sticker covers 200 pixels.
    const qreal scale = working.width() / photoFrame.width();
    const QRectF sticker((centre.x() - 50) * scale, (centre.y() - 50) * scale, 100 * scale,
                         100 * scale);

    // Save returns to the editor and records one undo step, and the flattened photo keeps the
    // working size.
    tap(tool->topBarSaveButton());
    settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->undoService()->currentStep(), 1);
    const QImage flat = photo->modifyImage();
    ASSERT_EQ(flat.size(), working);
    const auto at = [&flat](qreal x, qreal y) { return flat.pixel(int(x), int(y)); };
    // Corners are sampled 2 pixels inside the sticker and the sides 3 pixels outside it, away from
    // the edge pixels themselves.
    EXPECT_EQ(at(sticker.left() + 2, sticker.top() + 2), kStickerRed);
    EXPECT_EQ(at(sticker.right() - 2, sticker.bottom() - 2), kStickerRed);
    EXPECT_EQ(at(sticker.center().x(), sticker.center().y()), kStickerRed);
    EXPECT_EQ(at(sticker.left() - 3, sticker.center().y()), kPhotoBlue);
    EXPECT_EQ(at(sticker.right() + 3, sticker.center().y()), kPhotoBlue);
    EXPECT_EQ(at(sticker.center().x(), sticker.top() - 3), kPhotoBlue);
    EXPECT_EQ(at(sticker.center().x(), sticker.bottom() + 3), kPhotoBlue);
    // No handle is drawn: the delete knob sat 36 points up and left of the sticker's corner.
    EXPECT_EQ(at(sticker.left() - 18 * scale, sticker.top() - 18 * scale), kPhotoBlue);
}

// The photo counts as changed exactly while an overlay is on it; compare shows the overlays
// flattened into 320 x 380.
TEST_F(ElementToolTest, ChangedExactlyWhileAnOverlayIsOn) {
    ImageElementViewController* tool = openBlush();
    ASSERT_NE(tool, nullptr);
    settle();
    offerRedSquare(tool, 120);
    pick(tool, 0);
    ASSERT_EQ(tool->tapView()->getTotalElementsCount(), 1);
    EXPECT_TRUE(photo->imageHaveChanged());
    EXPECT_TRUE(tool->topBarCompareButton()->isEnabled());
    // The compare image is the photo with its overlays flattened at the size it fits within 320 x
    // 380. Its centre pixel shows the sticker.
    const QImage compare = tool->getImageToCompare();
    const QSizeF fitted = ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidth(
                              QSizeF(photo->modifyImage().size()), 380, 320)
                              .size();
    EXPECT_EQ(compare.size(), fitted.toSize());
    EXPECT_EQ(compare.pixel(compare.width() / 2, compare.height() / 2), kStickerRed);

    // A tap on the overlay selects it again; a tap lifted on its delete knob removes it.
    ZoomRotateEditView* element = tool->tapView()->elementAt(tool->tapView()->elementStartIndex());
    ASSERT_NE(element, nullptr);
    // A tap here is a began event and an ended event at the same point, with no move between them.
    const auto tapLayer = [&tool](const QPointF& point) {
        const TapTouchList touch{TapTouch{0, point, point, 1}};
        tool->tapView()->oneFingerTouchBeganWithEvent(touch, {touch});
        tool->tapView()->oneFingerTouchEndedWithEvent(touch, {touch});
    };
    // Points are given in the overlay's own coordinates and converted to the layer's. The point
    // (36, 36) inside the overlay is its delete knob.
    tapLayer(tool->tapView()->convertPointFromView(element->bounds().center(), element));
    ASSERT_EQ(tool->tapView()->activeElement(), element);
    tapLayer(tool->tapView()->convertPointFromView(QPointF(36, 36), element));
    EXPECT_EQ(tool->tapView()->getTotalElementsCount(), 0);
    // With no overlay left, the photo counts as unchanged again, and Save and Reset are disabled.
    EXPECT_FALSE(photo->imageHaveChanged());
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
    EXPECT_FALSE(tool->topBarResetButton()->isEnabled());
}

// Reset asks first: Cancel keeps the overlays; Reset removes them all and shows the photo at
// twice its fitted size.
TEST_F(ElementToolTest, ResetAsksThenRemovesEveryOverlay) {
    ImageElementViewController* tool = openBlush();
    ASSERT_NE(tool, nullptr);
    settle();
    offerRedSquare(tool, 120);
    pick(tool, 0);
    pick(tool, 0);

    // The answer is queued before the tap that raises the alert.
    testsupport::answerAlertLater(0);  // "Cancel"
    tap(tool->topBarResetButton());
    settle();
    EXPECT_EQ(tool->tapView()->getTotalElementsCount(), 2);
    EXPECT_TRUE(photo->imageHaveChanged());

    testsupport::answerAlertLater(1);  // "Reset"
    tap(tool->topBarResetButton());
    settle();
    EXPECT_EQ(tool->tapView()->getTotalElementsCount(), 0);
    EXPECT_FALSE(photo->imageHaveChanged());
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
    // Reset also puts the photo view back at its doubled start frame.
    EXPECT_EQ(tool->currentImageView()->frame(),
              doubledAboutCentre(fittedStartFrame(photo->modifyImage().size())));
}

// The mode buttons: photo mode lowers the panel and pans; element mode raises it again.
TEST_F(ElementToolTest, ModeButtonsSwitchBetweenPanningAndEditing) {
    ImageElementViewController* tool = openBlush();
    ASSERT_NE(tool, nullptr);
    settle();
    // Photo mode sets operation type 0 and disables its own button. It also moves the panel's top
    // to the bottom view's top, lowering the panel by its own height.
    tap(tool->zoomButton());
    settle();
    EXPECT_EQ(tool->tapView()->operationType(), 0);
    EXPECT_FALSE(tool->zoomButton()->isEnabled());
    EXPECT_EQ(tool->selectionBackground()->frame().top(), tool->bottomView()->frame().top());
    tap(tool->showElementsButton());
    settle();
    EXPECT_EQ(tool->tapView()->operationType(), 1);
    EXPECT_FALSE(tool->showElementsButton()->isEnabled());
    EXPECT_EQ(tool->selectionBackground()->frame().bottom(), tool->bottomView()->frame().top());
}

// The wig tool keeps the photo at its fitted size, also back from the pack screens, where it
// turns to element mode again.
TEST_F(ElementToolTest, TheWigKeepsThePhotoSizeOnEveryAppearance) {
    ImageElementViewController* tool =
        open(QStringLiteral("FacWigViewController"), filled(300, 400, kPhotoBlue));
    ASSERT_NE(tool, nullptr);
    settle();
    const QRectF fitted = fittedStartFrame(photo->modifyImage().size());
    // Photo mode is entered first. This shows that coming back from the pack screens returns the
    // wig tool to element mode, while its frame stays fitted rather than doubled.
    tap(tool->zoomButton());
    settle();
    tool->resourceBatchControllerDidDismiss();
    tool->viewDidAppear(false);
    settle();
    EXPECT_EQ(tool->currentImageView()->frame(), fitted);
    EXPECT_EQ(tool->tapView()->operationType(), 1);
    EXPECT_FALSE(tool->showElementsButton()->isEnabled());
}

}  // namespace

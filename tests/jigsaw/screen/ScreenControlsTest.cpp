// Every control of the collage screens shows, at each window scale: the collage screen in both
// modes, its export popover, and the photo picker with photos picked.
#include <gtest/gtest.h>

#include <QDir>

#include "jigsaw/screen/PJExportView.h"
#include "jigsaw/screen/PJSegmentedControl.h"
#include "jigsaw/screen/PhotoJigsawViewController.h"
#include "jigsaw/screen/QmvMultiImagePicker.h"
#include "jigsaw/screen/ScreenTestSupport.h"
#include "platform/services/ImagePickerController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "shell/widgets/PubPresentModalMng.h"
#include "support/AlbumFixtures.h"
#include "support/AlertHelpers.h"
#include "support/PlatformTest.h"
#include "support/ShownControls.h"
#include "support/UiHelpers.h"

namespace {

using platform::View;
using platform::ViewController;
using testsupport::settle;

// Builds each collage screen on a fresh root and returns the view whose controls the sweep checks.
// The openers are public so that the table's lambdas can call them.
class CollageScreens : public testsupport::UiTest {
public:
    void setScale(double scale) { window()->setScale(scale); }

    PhotoJigsawViewController* openCollage(int photoCount) {
        // The collage is pushed onto a navigation controller without animation. The test waits
        // until it has finished loading, so its controls are laid out before the check.
        auto* navigation = showRoot(new platform::NavigationController(new ViewController));
        auto* screen = new PhotoJigsawViewController;
        QList<QImage> photos;
        for (int i = 0; i < photoCount; ++i) {
            // The photos are 60 x 40 with hues stepping by 30, so every slot of the template is
            // filled.
            photos.append(jigsawtest::filled(QSize(60, 40), QColor::fromHsv(i * 30, 200, 220)));
        }
        screen->setDefaultImages(photos);
        navigation->pushViewControllerAnimated(screen, false);
        settle();
        EXPECT_TRUE(jigsawtest::waitFor([screen] { return !screen->isLoading(); }));
        settle();
        return screen;
    }
    View* openFreeMode() {
        PhotoJigsawViewController* screen = openCollage(3);
        // Segment 1 of the mode control switches the screen to free mode.
        testsupport::tap(screen->modeSegmentedControl()->segmentButtons().at(1));
        settle();
        return screen->navigationController()->view();
    }
    View* openExport() {
        PhotoJigsawViewController* screen = openCollage(3);
        screen->exportCollage();
        settle();
        return screen->navigationController()->view();
    }
    View* openPicker() {
        showRoot(new ViewController);
        m_picker = std::make_unique<QmvMultiImagePicker>();
        m_picker->setLimitedMin(2);
        m_picker->setLimitedMax(10);
        m_picker->show();
        settle();
        for (int i = 0; i < 3; ++i) {
            // File names are unpadded here (p0.jpg to p2.jpg) and the hues step by 60.
            const QString path = QDir(m_library.path()).filePath(QStringLiteral("p%1.jpg").arg(i));
            EXPECT_TRUE(
                jigsawtest::writePicture(path, {40, 30}, QColor::fromHsv(i * 60, 255, 255)));
            m_picker->pickerController()->pickPictureAtPath(path);
            EXPECT_TRUE(jigsawtest::waitFor([this] { return !m_picker->isProcessing(); }));
            settle();
        }
        // Returns the view of the presented picker, or null if nothing was presented.
        ViewController* shown = window()->rootViewController()->presentedViewController();
        return shown ? shown->view() : nullptr;
    }

protected:
    // The album store is reset and the location source emptied both before and after each test, so
    // no state carries over between screens.
    void SetUp() override {
        UiTest::SetUp();
        testsupport::resetAlbumStore();
        ASSERT_TRUE(m_library.isValid());
        PhotoJigsawViewController::setLocationSource({});
    }
    void TearDown() override {
        // Every alert still showing is answered with its first button before the picker is freed.
        // The controller held by the modal manager is then dropped.
        while (testsupport::visibleAlert()) {
            testsupport::answerAlert(0);
        }
        m_picker.reset();
        settle();
        PubPresentModalMng::sharedPubPresentModalMng().removeCurController();
        PhotoJigsawViewController::setLocationSource({});
        UiTest::TearDown();
    }

private:
    jigsawtest::ScopedPhotoLibrary m_library;
    std::unique_ptr<QmvMultiImagePicker> m_picker;
};

using Screen = testsupport::SweptScreen<CollageScreens>;

// Each entry pairs a screen name with the opener that builds it. The sweep turns these into one
// test per screen, named after the entry.
const Screen kScreens[] = {
    {"TwoPhotoTemplate",
     [](CollageScreens& s) { return s.openCollage(2)->navigationController()->view(); }},
    {"NinePhotoTemplate",
     [](CollageScreens& s) { return s.openCollage(9)->navigationController()->view(); }},
    {"FreeMode", [](CollageScreens& s) { return s.openFreeMode(); }},
    {"ExportPopover", [](CollageScreens& s) { return s.openExport(); }},
    {"PhotoPicker", [](CollageScreens& s) { return s.openPicker(); }},
};

class CollageScreenControls : public CollageScreens, public testsupport::Sweep<CollageScreens> {};

// Checks that every control on the chosen screen shows, at each window scale.
TEST_P(CollageScreenControls, EveryControlShows) {
    testsupport::expectControlsShown<CollageScreens>(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screens, CollageScreenControls, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());

}  // namespace

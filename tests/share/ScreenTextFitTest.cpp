// Every text of the export screens fits its place, at each window scale: the export sheet as the
// editor and the album browser open it, the album picker it opens and the mail composer.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "album/edit/AlbumSelectController.h"
#include "platform/core/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "share/container/PubExportViewController.h"
#include "share/container/ShareContainerScreens.h"
#include "shell/widgets/PubPresentModalMng.h"
#include "support/AlbumFixtures.h"
#include "support/AlertHelpers.h"
#include "support/EditorHelpers.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

namespace {

using platform::View;
using testsupport::settle;

// The browser's answers: no album filing, no share entry.
class BrowserSource : public PubExportViewControllerDatasource {
public:
    bool isExportToDocumnet() override { return false; }
    QImage imageForExport() override { return testsupport::samplePicture(Qt::darkGreen); }
    QString photoPathForExport() override { return {}; }
};

class ExportScreens : public testsupport::EditorTest {
public:
    // The sheet over the editor, after its Export button.
    PubExportViewController* openEditorSheet() {
        ShareContainerScreens::registerClasses();
        testsupport::createAlbum(QStringLiteral("Holiday 2024"));
        const auto photo = testsupport::filedPhoto(false, qRgb(40, 120, 200));
        EXPECT_NE(photo, nullptr);
        openEditor(photo);
        testsupport::tap(editor->exportButton());
        settle();
        return shownSheet();
    }
    // The sheet as the browser shows it.
    PubExportViewController* openBrowserSheet() {
        auto* root = showRoot(new platform::ViewController);
        auto* sheet = new PubExportViewController;
        sheet->setDatasource(&m_browserSource);
        PubPresentModalMng::sharedPubPresentModalMng().persentControllerOnControllerWithAnimation(
            sheet, root, PubPresentModalMngAnimType_None);
        settle();
        return shownSheet();
    }
    View* openFromEditorSheet(platform::Button* (PubExportViewController::*entry)() const) {
        PubExportViewController* sheet = openEditorSheet();
        testsupport::tap((sheet->*entry)());
        settle();
        platform::ViewController* shown = sheet->presentedViewController();
        return shown ? shown->view() : nullptr;
    }
    static PubExportViewController* shownSheet() {
        return qobject_cast<PubExportViewController*>(
            PubPresentModalMng::sharedPubPresentModalMng().curController());
    }
    void setScale(double scale) { window()->setScale(scale); }

protected:
    void TearDown() override {
        while (testsupport::visibleAlert()) {
            testsupport::answerAlert(0);
        }
        PubPresentModalMng::sharedPubPresentModalMng().removeCurController();
        platform::ClassRegistry::registerClass(QStringLiteral("PubExportViewController"),
                                               []() -> QObject* { return nullptr; });
        EditorTest::TearDown();
    }

private:
    BrowserSource m_browserSource;
};

using Screen = testsupport::SweptScreen<ExportScreens>;

const Screen kScreens[] = {
    {"EditorSheet", [](ExportScreens& s) { return s.openEditorSheet()->view(); }},
    {"BrowserSheet", [](ExportScreens& s) { return s.openBrowserSheet()->view(); }},
    {"AlbumPicker",
     [](ExportScreens& s) { return s.openFromEditorSheet(&PubExportViewController::docButton); }},
    {"MailComposer",
     [](ExportScreens& s) { return s.openFromEditorSheet(&PubExportViewController::mailButton); }},
};

class ExportScreenTextFit : public ExportScreens, public testsupport::Sweep<ExportScreens> {};

TEST_P(ExportScreenTextFit, EveryTextFitsItsPlace) {
    testsupport::expectTextsFit<ExportScreens>(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screens, ExportScreenTextFit, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());

}  // namespace

// Every text of the export screens fits its place, and every control of them shows, at each window
// scale: the export sheet as the editor and the album browser open it, the album picker it opens
// and the mail composer; the controls also on the home share panel and the sharers' sign-in forms.
// On all of them, what is typed into an input beside a label is drawn on the label's baseline.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <tuple>

#include "album/edit/AlbumSelectController.h"
#include "platform/core/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "share/container/PubExportViewController.h"
#include "share/container/PubShareController.h"
#include "share/container/ShareContainerScreens.h"
#include "share/services/Pst.h"
#include "share/services/PstFormController.h"
#include "share/services/quivra/PstQuivra.h"
#include "share/services/sina/PstSinaWeibo.h"
#include "share/services/tumblr/PstTumblr.h"
#include "shell/widgets/PubPresentModalMng.h"
#include "support/AlbumFixtures.h"
#include "support/AlertHelpers.h"
#include "support/EditorHelpers.h"
#include "support/InputBaselines.h"
#include "support/ShownControls.h"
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
        // The album picker, as the application registers it.
        platform::ClassRegistry::registerClass<AlbumSelectController>(
            QStringLiteral("AlbumSelectController"));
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
    // The home screen's share panel, settled in place.
    View* openSharePanel() {
        auto* home = showRoot(new platform::ViewController);
        auto* panel = new PubShareController;
        PubPresentModalMng::sharedPubPresentModalMng().persentControllerOnControllerWithAnimation(
            panel, home, PubPresentModalMngAnimType_None);
        settle();
        return panel->view();
    }
    // A sharer's sign-in form, as signing in shows it.
    template <class Sharer>
    View* openSignIn() {
        showRoot(new platform::ViewController);
        // The services' hosts are on this machine, so the reachability check before the form
        // needs no name lookup that a closed network would refuse.
        const QByteArray loopback("http://127.0.0.1:1");
        const std::array<const char*, 3> hosts{"PELMORA_TUMBLR_HOST", "PELMORA_SINA_API_HOST",
                                               "PELMORA_PHOTO_SERVICE_URL"};
        for (const char* name : hosts) {
            qputenv(name, loopback);
        }
        auto sharer = std::make_unique<Sharer>();
        sharer->authorize();
        settle();
        for (const char* name : hosts) {
            qunsetenv(name);
        }
        PstFormController* form = sharer->pendingForm();
        m_sharer = std::move(sharer);
        return form && form->navigationController() ? form->navigationController()->view()
                                                    : nullptr;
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
        Pst::currentHelper().hideCurrentViewController(false);
        m_sharer.reset();
        PubPresentModalMng::sharedPubPresentModalMng().removeCurController();
        platform::ClassRegistry::registerClass(QStringLiteral("PubExportViewController"),
                                               []() -> QObject* { return nullptr; });
        EditorTest::TearDown();
    }

private:
    BrowserSource m_browserSource;
    std::unique_ptr<PstSharer> m_sharer;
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

const Screen kMoreScreens[] = {
    {"HomeSharePanel", [](ExportScreens& s) { return s.openSharePanel(); }},
    {"TumblrSignIn", [](ExportScreens& s) { return s.openSignIn<PstTumblr>(); }},
    {"SinaWeiboSignIn", [](ExportScreens& s) { return s.openSignIn<PstSinaWeibo>(); }},
    {"PhotoServiceSignIn", [](ExportScreens& s) { return s.openSignIn<PstQuivra>(); }},
};

class ExportScreenTextFit : public ExportScreens, public testsupport::Sweep<ExportScreens> {};
class ExportScreenControls : public ExportScreens, public testsupport::Sweep<ExportScreens> {};

TEST_P(ExportScreenTextFit, EveryTextFitsItsPlace) {
    testsupport::expectTextsFit<ExportScreens>(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screens, ExportScreenTextFit, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());

TEST_P(ExportScreenControls, EveryControlShows) {
    testsupport::expectControlsShown<ExportScreens>(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screens, ExportScreenControls, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());
INSTANTIATE_TEST_SUITE_P(MoreScreens, ExportScreenControls, testsupport::sweepOver(kMoreScreens),
                         testsupport::SweepName());

class ExportScreenInputs : public ExportScreens, public testsupport::Sweep<ExportScreens> {};

TEST_P(ExportScreenInputs, EveryInputBesideALabelSitsOnItsBaseline) {
    const QStringList signIn = {QStringLiteral("Email"), QStringLiteral("Password")};
    testsupport::expectInputsOnLabelBaselines<ExportScreens>(
        *this, GetParam(),
        {{"MailComposer", {QStringLiteral("To:"), QStringLiteral("Subject:")}},
         {"TumblrSignIn", signIn},
         {"SinaWeiboSignIn", {QStringLiteral("Username"), QStringLiteral("Password")}},
         {"PhotoServiceSignIn", signIn}});
}

INSTANTIATE_TEST_SUITE_P(Screens, ExportScreenInputs, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());
INSTANTIATE_TEST_SUITE_P(MoreScreens, ExportScreenInputs, testsupport::sweepOver(kMoreScreens),
                         testsupport::SweepName());

}  // namespace

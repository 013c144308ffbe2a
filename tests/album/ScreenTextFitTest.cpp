// Every text of the album screens fits its place, and every control of them shows, at each window
// scale: the home screen, the album list editor, the album form (also while typing, with the
// keyboard bar up), the colour picker, the browser's layouts and menus, the viewer and the photo
// info form, filled as a new user fills them: an album "Holiday 2024" of twelve photos and a second
// album. On all of them, what is typed into an input beside a label is drawn on the label's
// baseline.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "album/browser/AlbumImageBrowserController.h"
#include "album/browser/AlbumImageBrowserDelegate.h"
#include "album/browser/AlbumImagePreviewController.h"
#include "album/edit/AlbumFolderEditInfoController.h"
#include "album/edit/AlbumFolderSortCell.h"
#include "album/edit/AlbumFolderSortController.h"
#include "album/edit/AlbumImageEditInfoController.h"
#include "album/store/AlbumFolderDO.h"
#include "edit/AlbumEditTest.h"
#include "platform/core/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "shell/widgets/PublicKeyboardTabBar.h"
#include "support/AlertHelpers.h"
#include "support/InputBaselines.h"
#include "support/KeyboardBars.h"
#include "support/ShownControls.h"
#include "support/TextFit.h"

namespace {

using platform::View;
using testsupport::settle;
using testsupport::tap;

class AlbumScreens : public AlbumEditTest, public AlbumImageBrowserDelegate {
public:
    std::shared_ptr<AlbumFolderDO> albumForBrowse() const override { return m_browsed; }

    void fill() {
        m_browsed = testsupport::createAlbum(QStringLiteral("Holiday 2024"));
        testsupport::fileSamplePhotos(m_browsed, 12);
        testsupport::createAlbum(QStringLiteral("Family"));
    }
    View* openHome() {
        showHome();
        return window()->rootViewController()->view();
    }
    // The list editor, as the home screen's edit button opens it.
    AlbumFolderSortController* openListEditor() {
        showHome();
        tap(home->editAlbumButton());
        settle();
        return presentedScreen<AlbumFolderSortController>();
    }
    // The form of the first album, from its Edit button in the list editor.
    AlbumFolderEditInfoController* openAlbumForm() {
        AlbumFolderSortController* editor = openListEditor();
        auto* row =
            qobject_cast<AlbumFolderSortCell*>(editor->tableView()->cellForRowAtIndexPath({0, 0}));
        EXPECT_NE(row, nullptr);
        tap(row->editButton());
        settle();
        return presentedScreen<AlbumFolderEditInfoController>();
    }
    // The browser of "Holiday 2024", full screen as the home screen leaves it.
    AlbumImageBrowserController* openBrowser() {
        platform::Application::sharedApplication().setStatusBarHidden(true);
        browser = new AlbumImageBrowserController;
        browser->setDelegate(this);
        m_browserNavigation = new platform::NavigationController(browser);
        m_browserNavigation->setNavigationBarHidden(true);
        window()->setRootViewController(m_browserNavigation);
        settle();
        return browser;
    }
    // The browser after the first photo's menu action.
    View* openFromPhotoMenu(AlbumImageBrowserController::MenuAction action) {
        openBrowser()->imageClicked(0);
        settle();
        browser->menuButtonClicked(action);
        settle();
        return m_browserNavigation->view();
    }
    // The screen the photo menu's `action` opens, with the view `control` picks of it tapped.
    template <class Screen>
    View* openFromPhotoMenuAndTap(AlbumImageBrowserController::MenuAction action,
                                  const std::function<View*(Screen*)>& control) {
        View* shown = openFromPhotoMenu(action);
        auto* screen = qobject_cast<Screen*>(browser->navigationController()->topViewController());
        EXPECT_NE(screen, nullptr);
        if (screen) {
            tap(control(screen));
            settle();
        }
        return shown;
    }
    View* browserScreen() const { return m_browserNavigation->view(); }
    void setScale(double scale) { window()->setScale(scale); }

    AlbumImageBrowserController* browser = nullptr;

protected:
    void TearDown() override {
        while (testsupport::visibleAlert()) {
            testsupport::answerAlert(0);
        }
        if (m_browserNavigation) {
            window()->setRootViewController(nullptr);
            delete m_browserNavigation.data();
        }
        platform::Application::sharedApplication().setStatusBarHidden(false);
        AlbumEditTest::TearDown();
    }

private:
    std::shared_ptr<AlbumFolderDO> m_browsed;
    QPointer<platform::NavigationController> m_browserNavigation;
};

using Screen = testsupport::SweptScreen<AlbumScreens>;

const Screen kScreens[] = {
    {"Home", [](AlbumScreens& s) { return s.openHome(); }},
    {"AlbumListEditor", [](AlbumScreens& s) { return s.openListEditor()->view(); }},
    {"AlbumForm", [](AlbumScreens& s) { return s.openAlbumForm()->view(); }},
    {"AlbumFormTypingTheTitle",
     [](AlbumScreens& s) {
         AlbumFolderEditInfoController* form = s.openAlbumForm();
         tap(form->titleTextField());
         settle();
         return form->view();
     }},
    {"AlbumFormTypingTheDescription",
     [](AlbumScreens& s) {
         AlbumFolderEditInfoController* form = s.openAlbumForm();
         tap(form->descriptionTextView());
         settle();
         return form->view();
     }},
    {"BrowserGrid", [](AlbumScreens& s) { return s.openBrowser()->view(); }},
    {"BrowserList",
     [](AlbumScreens& s) {
         s.openBrowser()->listStyleButtonClicked();
         settle();
         return s.browserScreen();
     }},
    {"BrowserPhotoMenu",
     [](AlbumScreens& s) {
         s.openBrowser()->imageClicked(0);
         settle();
         return s.browserScreen();
     }},
    {"BrowserSelecting",
     [](AlbumScreens& s) {
         s.openBrowser()->editListButtonClicked();
         settle();
         return s.browserScreen();
     }},
    {"BrowserOptions",
     [](AlbumScreens& s) {
         s.openBrowser()->optionButtonClicked();
         settle();
         return s.browserScreen();
     }},
    {"BrowserSortChoices",
     [](AlbumScreens& s) {
         s.openBrowser()->sortSwitchButtonClicked();
         settle();
         return s.browserScreen();
     }},
    {"BrowserSearch",
     [](AlbumScreens& s) {
         s.openBrowser()->searchButtonClicked();
         settle();
         return s.browserScreen();
     }},
    {"Viewer",
     [](AlbumScreens& s) { return s.openFromPhotoMenu(AlbumImageBrowserController::kPreview); }},
    {"ViewerInformationOpen",
     [](AlbumScreens& s) {
         return s.openFromPhotoMenuAndTap<AlbumImagePreviewController>(
             AlbumImageBrowserController::kPreview,
             [](AlbumImagePreviewController* viewer) { return viewer->infoEditButton(); });
     }},
    {"PhotoInfoForm",
     [](AlbumScreens& s) { return s.openFromPhotoMenu(AlbumImageBrowserController::kInfo); }},
    {"PhotoInfoFormTypingTheTag",
     [](AlbumScreens& s) {
         return s.openFromPhotoMenuAndTap<AlbumImageEditInfoController>(
             AlbumImageBrowserController::kInfo,
             [](AlbumImageEditInfoController* form) { return form->tagTextField(); });
     }},
};

class AlbumScreenTextFit : public AlbumScreens, public testsupport::Sweep<AlbumScreens> {
protected:
    void SetUp() override {
        AlbumScreens::SetUp();
        fill();
    }
};

TEST_P(AlbumScreenTextFit, EveryTextFitsItsPlace) {
    testsupport::expectTextsFit<AlbumScreens>(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screens, AlbumScreenTextFit, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());

class AlbumScreenControls : public AlbumScreenTextFit {};

TEST_P(AlbumScreenControls, EveryControlShows) {
    // Left unshown on purpose: the album form's switch for the lock flag; the browser's invisible
    // catcher over the bottom bar while a layout or sort panel is out (a tap there closes the
    // panels); and, in the viewer, the closed information panel, a strip that hides its close
    // control and text until it is opened (the opened panel is swept as ViewerInformationOpen).
    testsupport::expectControlsShown<AlbumScreens>(
        *this, GetParam(),
        {{"AlbumForm", "Switch: is not in the view tree"},
         {"AlbumFormTypingTheTitle", "Switch: is not in the view tree"},
         {"AlbumFormTypingTheDescription", "Switch: is not in the view tree"},
         {"BrowserOptions", "Switch: is not in the view tree"},
         {"BrowserSortChoices", "Switch: is not in the view tree"},
         {"BrowserOptions", "Button: draws nothing at (0.0, 440.0, 320.0 x 40.0)"},
         {"BrowserSortChoices", "Button: draws nothing at (0.0, 440.0, 320.0 x 40.0)"},
         {"Viewer", "outside the window or its clipping view"}});
}

INSTANTIATE_TEST_SUITE_P(Screens, AlbumScreenControls, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());

class AlbumScreenInputs : public AlbumScreenTextFit {};

TEST_P(AlbumScreenInputs, EveryInputBesideALabelSitsOnItsBaseline) {
    const QStringList title = {QStringLiteral("Title")};
    testsupport::expectInputsOnLabelBaselines<AlbumScreens>(
        *this, GetParam(),
        {{"AlbumForm", title},
         {"AlbumFormTypingTheTitle", title},
         {"AlbumFormTypingTheDescription", title}});
}

INSTANTIATE_TEST_SUITE_P(Screens, AlbumScreenInputs, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());

// The forms with a keyboard bar, each with an input editing: the bar up on the keyboard.
const Screen kKeyboardBarScreens[] = {
    {"AlbumFormTypingTheTitle",
     [](AlbumScreens& s) {
         AlbumFolderEditInfoController* form = s.openAlbumForm();
         tap(form->titleTextField());
         return form->view();
     }},
    {"AlbumFormTypingTheDescription",
     [](AlbumScreens& s) {
         AlbumFolderEditInfoController* form = s.openAlbumForm();
         tap(form->descriptionTextView());
         return form->view();
     }},
    {"PhotoInfoFormTypingTheTag",
     [](AlbumScreens& s) {
         return s.openFromPhotoMenuAndTap<AlbumImageEditInfoController>(
             AlbumImageBrowserController::kInfo,
             [](AlbumImageEditInfoController* form) { return form->tagTextField(); });
     }},
    {"PhotoInfoFormTypingTheDescription",
     [](AlbumScreens& s) {
         return s.openFromPhotoMenuAndTap<AlbumImageEditInfoController>(
             AlbumImageBrowserController::kInfo,
             [](AlbumImageEditInfoController* form) { return form->descriptionTextView(); });
     }},
};

class AlbumKeyboardBars : public AlbumScreenTextFit {};

TEST_P(AlbumKeyboardBars, TheKeyboardBarIsDrawnOnTheKeyboardsEdge) {
    const auto& [screen, scale] = GetParam();
    setScale(scale);
    View* shown = screen.open(*this);
    ASSERT_NE(shown, nullptr);
    settle();
    // The bar that is up: on the screen, not parked below it.
    PublicKeyboardTabBar* up = nullptr;
    for (PublicKeyboardTabBar* bar : testsupport::findViewsOfType<PublicKeyboardTabBar>(shown)) {
        if (bar->convertRectToView(bar->bounds(), nullptr).top() <
            window()->screenBounds().bottom()) {
            up = bar;
        }
    }
    testsupport::expectDrawnOnKeyboardEdge(window(), up);
}

INSTANTIATE_TEST_SUITE_P(Screens, AlbumKeyboardBars, testsupport::sweepOver(kKeyboardBarScreens),
                         testsupport::SweepName());

}  // namespace

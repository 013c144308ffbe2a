// Every view that covers part of a screen and takes answers (panels, sheets, menus, popovers,
// messages) holds the keys while it shows and closes on Escape. The table opens each over the
// album browser, whose search field has the caret, or over a screen the browser opened: a letter
// typed leaves the search field as it was and the view open, and Escape closes the view. The views
// are the ones the sources outside the platform hold through platform::CoveringView, read from the
// sources themselves, so a new one must join the table (the editor's, under factory/, join the
// factory's own table); and no view outside the platform and the sheet presenter makes itself a
// key layer by hand.
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "album/backup/AlbumBackupViewController.h"
#include "album/browser/AlbumBrowserBars.h"
#include "album/browser/AlbumBrowserTest.h"
#include "album/browser/AlbumButtonCell.h"
#include "album/browser/AlbumGridStyleCell.h"
#include "album/browser/AlbumImageBrowserController.h"
#include "album/browser/AlbumImagePreviewController.h"
#include "album/browser/AlbumView.h"
#include "jigsaw/screen/PJExportView.h"
#include "jigsaw/screen/PJExportViewDelegate.h"
#include "platform/core/ClassRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/KeyRouter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "share/container/PubExportViewController.h"
#include "share/container/PubShareController.h"
#include "shell/widgets/PubHintViewController.h"
#include "shell/widgets/PubLoadingView.h"
#include "shell/widgets/PubPresentModalMng.h"
#include "support/KeyboardHelpers.h"
#include "support/ScreenStandIns.h"
#include "support/SourceFiles.h"

// A stand-in for a tool screen that has a hint of its own, picture and text, in the package: the
// hint board takes both from the class name of the screen it shows over.
namespace standin {
class FacAcneViewController : public platform::ViewController {
    Q_OBJECT
};
}  // namespace standin

namespace {

using testsupport::settle;
using testsupport::tap;

// The collage screen's part for its Export card: Cancel takes the card away.
class CardOwner : public PJExportViewDelegate {
public:
    void exportViewSaveButtonPressed(PJExportView*) override {}
    void exportViewSaveToDocButtonPressed(PJExportView*) override {}
    void exportViewShareButtonPressed(PJExportView*) override {}
    void exportViewCancelButtonPressed(PJExportView* view) override {
        view->removeFromSuperview();
        view->deleteLater();
    }
};

// The backup's part for its panel: the button (stop, or close once done) takes the panel away.
class BackupOwner : public AlbumBackupViewControllerDelegate {
public:
    QPointer<platform::View> panel;
    void buttonClicked() override {
        if (panel) {
            panel->removeFromSuperview();
        }
    }
};

class CoveringViewsTest;

struct CoveringCase {
    const char* name;
    // The source file (without extension) that holds the view.
    const char* source;
    // Opens the view; answers whether it shows.
    std::function<std::function<bool()>(CoveringViewsTest&)> open;
    // For a view whose opening call returns only once the view is answered (the loading display's
    // message with OK): `open` answers whether it shows without opening it; this opens it and runs
    // `checks` from within its wait, then ends the wait whatever the checks found.
    std::function<void(CoveringViewsTest&, const std::function<void()>& checks)> openAndWait = {};
};

class CoveringViewsTest : public AlbumBrowserTest,
                          public testing::WithParamInterface<CoveringCase> {
public:
    void SetUp() override {
        AlbumBrowserTest::SetUp();
        filePlainPhotos(4);
        browser = new AlbumImageBrowserController;
        browser->setDelegate(&opener);
        navigation = new platform::NavigationController(browser, window());
        navigation->setNavigationBarHidden(true);
        window()->setRootViewController(navigation);
        settle();
        tap(bars()->searchButton);
        settle();
        testsupport::typeText(window(), QStringLiteral("ab"));
    }
    void TearDown() override {
        PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
        backup.reset();
        hint.reset();
        hintScreen.reset();
        testsupport::unregisterScreens({QStringLiteral("PubExportViewController")});
        window()->setRootViewController(nullptr);
        delete navigation;
        AlbumBrowserTest::TearDown();
    }
    AlbumBrowserBars* bars() const { return browser->bars(); }
    // Taps the first photo of the grid, which opens its menu row.
    void tapFirstPhoto() {
        platform::TableView* table = browser->photoContainerView()->tableView();
        auto* cell = qobject_cast<AlbumGridStyleCell*>(
            table->cellForRowAtIndexPath(platform::IndexPath{0, 0}));
        ASSERT_NE(cell, nullptr);
        tap(cell->button(0));
        settle();
    }
    std::function<bool()> sheetShows() {
        return [] { return PubPresentModalMng::sharedPubPresentModalMng().curController(); };
    }
    // The open view holds the keys: a letter stops at it, and Escape closes it.
    void checkHeldAndClosedByEscape(const std::function<bool()>& shows) {
        platform::TextField* search = bars()->searchField;
        ASSERT_TRUE(shows()) << "the view did not open";
        platform::View* front = platform::KeyRouter::frontLayer(*window());
        EXPECT_TRUE(platform::CoveringView::isHeld(front))
            << "the view in front does not hold the keys as a covering view";
        // Even with the caret back in the search field behind, a letter stops at the view.
        (void)search->becomeFirstResponder();
        testsupport::typeText(window(), QStringLiteral("Q"));
        settle();
        EXPECT_EQ(search->text(), QStringLiteral("ab")) << "a letter reached the screen behind";
        EXPECT_TRUE(shows()) << "a letter closed the view";

        testsupport::pressKey(window(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        settle();
        EXPECT_FALSE(shows()) << "Escape did not close the view";
        EXPECT_EQ(search->text(), QStringLiteral("ab"));
    }

    QPointer<AlbumImageBrowserController> browser;
    QPointer<platform::NavigationController> navigation;
    std::unique_ptr<PubHintViewController> hint;
    std::unique_ptr<standin::FacAcneViewController> hintScreen;
    CardOwner cardOwner;
    std::unique_ptr<AlbumBackupViewController> backup;
    BackupOwner backupOwner;
};

// The files under src/ (paths from src/) whose text matches `pattern`.
QStringList sourcesMatching(const QRegularExpression& pattern) {
    return testsupport::sourcesMatching(QStringLiteral(PELMORA_SOURCE_DIR "/src"), pattern);
}

const CoveringCase kCases[] = {
    {"ViewStylePanel", "AlbumBrowserPanels",
     [](CoveringViewsTest& t) -> std::function<bool()> {
         tap(t.bars()->styleButton);
         settle();
         platform::View* panel = t.bars()->styleSwitchView;
         return [panel] { return !panel->isHidden(); };
     }},
    {"SortByPanel", "AlbumBrowserPanels",
     [](CoveringViewsTest& t) -> std::function<bool()> {
         tap(t.bars()->sortButton);
         settle();
         platform::View* panel = t.bars()->sortSwitchView;
         return [panel] { return !panel->isHidden(); };
     }},
    {"PhotoMenu", "AlbumButtonCell",
     [](CoveringViewsTest& t) -> std::function<bool()> {
         t.tapFirstPhoto();
         AlbumView* layout = t.browser->photoContainerView();
         return [layout] { return layout->selectedRow() >= 0; };
     }},
    {"PhotoSourceSheet", "PubEntranceViewController",
     [](CoveringViewsTest& t) -> std::function<bool()> {
         tap(t.bars()->importButton);
         settle();
         return t.sheetShows();
     }},
    {"ExportSheet", "PubExportViewController",
     [](CoveringViewsTest& t) -> std::function<bool()> {
         platform::ClassRegistry::registerClass<PubExportViewController>(
             QStringLiteral("PubExportViewController"));
         t.tapFirstPhoto();
         platform::TableView* table = t.browser->photoContainerView()->tableView();
         auto* menu = qobject_cast<AlbumButtonCell*>(
             table->cellForRowAtIndexPath(platform::IndexPath{0, 1}));
         EXPECT_NE(menu, nullptr);
         if (menu) {
             tap(menu->buttonWithTag(AlbumImageBrowserController::kExport));
             settle();
         }
         return t.sheetShows();
     }},
    {"TellYourFriendsSheet", "PubShareController",
     [](CoveringViewsTest& t) -> std::function<bool()> {
         PubPresentModalMng::sharedPubPresentModalMng().persentControllerOnControllerWithAnimation(
             new PubShareController, t.browser, PubPresentModalMngAnimType_None);
         settle();
         return t.sheetShows();
     }},
    {"CollageExportCard", "PJExportView",
     [](CoveringViewsTest& t) -> std::function<bool()> {
         auto* card = new PJExportView;
         card->setDelegate(&t.cardOwner);
         t.browser->view()->addSubview(card);
         settle();
         const QPointer<PJExportView> shown = card;
         return [shown] { return shown && shown->superview() != nullptr; };
     }},
    {"BackupPanel", "AlbumBackupViewController",
     [](CoveringViewsTest& t) -> std::function<bool()> {
         // As the backup puts it up: over everything in the key window.
         t.backup = std::make_unique<AlbumBackupViewController>();
         t.backup->setDelegate(&t.backupOwner);
         t.backupOwner.panel = t.backup->view();
         t.browser->view()->window()->windowView()->addSubview(t.backup->view());
         settle();
         const QPointer<platform::View> panel = t.backup->view();
         return [panel] { return panel && panel->superview() != nullptr; };
     }},
    {"PreviewInfoPanel", "AlbumImagePreviewController",
     [](CoveringViewsTest& t) -> std::function<bool()> {
         // The photo's menu opens the viewer over the browser; its Info opens the panel.
         t.tapFirstPhoto();
         platform::TableView* table = t.browser->photoContainerView()->tableView();
         auto* menu = qobject_cast<AlbumButtonCell*>(
             table->cellForRowAtIndexPath(platform::IndexPath{0, 1}));
         EXPECT_NE(menu, nullptr);
         if (menu) {
             tap(menu->buttonWithTag(AlbumImageBrowserController::kPreview));
             settle();
         }
         QPointer<AlbumImagePreviewController> viewer =
             qobject_cast<AlbumImagePreviewController*>(t.navigation->topViewController());
         EXPECT_NE(viewer, nullptr);
         if (!viewer) {
             return [] { return false; };
         }
         tap(viewer->infoEditButton());
         settle();
         // Open, the panel fills the space between the bars; closed it is a tab again.
         return [viewer] {
             return viewer && viewer->infomationView()->frame().height() > 21 &&
                    viewer->isInfoPanelOpen();
         };
     }},
    {"DoneMessage", "PubLoadingView",
     [](CoveringViewsTest&) -> std::function<bool()> {
         return [] { return PubLoadingView::sharedPubLoadingView().isWaitingForDone(); };
     },
     [](CoveringViewsTest&, const std::function<void()>& checks) {
         PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
         // Gone with this call, so nothing runs after the wait it belongs to.
         QObject during;
         QTimer::singleShot(0, &during, [&loading, checks] {
             settle();  // drawn: a message not yet seen takes no key
             checks();
             loading.dismissLoadingViewWithMessage();
         });
         loading.showMessageWithDoneButton(QStringLiteral("Saved"));
     }},
    {"HintBoard", "PubHintViewController",
     [](CoveringViewsTest& t) -> std::function<bool()> {
         // The tool screen lies over the browser, whose search field keeps the caret.
         t.hintScreen = std::make_unique<standin::FacAcneViewController>();
         t.hintScreen->view()->setFrame(t.browser->view()->bounds());
         t.browser->view()->addSubview(t.hintScreen->view());
         t.hint = std::make_unique<PubHintViewController>();
         t.hint->setDelegate(t.hintScreen.get());
         t.hint->showHintWithNeverShowButton(false);
         settle();
         PubHintViewController* board = t.hint.get();
         return [board] { return board->view()->superview() != nullptr; };
     }},
};

TEST_P(CoveringViewsTest, HoldsTheKeysAndClosesOnEscape) {
    const CoveringCase& c = GetParam();
    ASSERT_EQ(bars()->searchField->text(), QStringLiteral("ab"));
    const std::function<bool()> shows = c.open(*this);
    if (!c.openAndWait) {
        checkHeldAndClosedByEscape(shows);
        return;
    }
    bool checked = false;
    c.openAndWait(*this, [&] {
        checkHeldAndClosedByEscape(shows);
        checked = true;
    });
    EXPECT_TRUE(checked) << "the view did not wait for its answer";
}

INSTANTIATE_TEST_SUITE_P(Views, CoveringViewsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CoveringCase>& info) {
                             return std::string(info.param.name);
                         });

// The table is every view the sources hold through CoveringView. The editor's tool menu and the
// tools' panels (under factory/) have their rows in the factory's own table, which checks it has
// every one of them.
TEST(CoveringViewsTableTest, HasEveryViewTheSourcesHold) {
    QStringList holders;
    for (const QString& path :
         sourcesMatching(QRegularExpression(QStringLiteral("CoveringView::hold\\(")))) {
        const QString name = QFileInfo(path).completeBaseName();
        if (!path.startsWith(QLatin1String("platform/")) &&
            !path.startsWith(QLatin1String("factory/")) && !holders.contains(name)) {
            holders << name;
        }
    }
    QStringList inTable;
    for (const CoveringCase& c : kCases) {
        if (!inTable.contains(QLatin1String(c.source))) {
            inTable << QLatin1String(c.source);
        }
    }
    holders.sort();
    inTable.sort();
    EXPECT_EQ(holders, inTable);
}

// Only the platform's own boxes and presented screens and the sheet presenter make a view a key
// layer themselves; every other covering view goes through CoveringView.
TEST(CoveringViewsTableTest, NoViewHoldsTheKeysByHand) {
    const QStringList allowed = {QStringLiteral("shell/widgets/PubPresentModalMng.cpp")};
    QStringList byHand;
    for (const QString& path : sourcesMatching(QRegularExpression(
             QStringLiteral("setKeyLayer\\(\\s*true|KeyRouter::setAnswers\\(")))) {
        if (!path.startsWith(QLatin1String("platform/")) && !allowed.contains(path)) {
            byHand << path;
        }
    }
    EXPECT_TRUE(byHand.isEmpty()) << byHand.join(u' ').toStdString();
}

}  // namespace

#include "CoveringViewsTest.moc"

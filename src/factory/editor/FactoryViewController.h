// FactoryViewController: the photo editor's home screen. It shows the photo being edited, the top
// buttons (Back, Save, Compare, Undo, Redo, Export, Share) and eight group buttons in two rows; a
// group button slides the rows apart to show its row of tool buttons (the tool menu), or opens
// its tool at once (word, frame, scene). It owns the edit: the photo handed over with setImage
// before it is shown, and the undo history it creates when its view loads (step 0, the photo as
// opened), which every tool screen receives with the photo.
//
// Pushed by quick edit, the album browser and the photo viewer; presented modally for another
// application, whose edit Save answers "SAVE" with the working rendition and Back answers
// "CANCEL" with nothing put on the pasteboard. Otherwise Save and Export open the export sheet
// and Back asks before it drops unfiled changes. The export sheet never receives a stand-in for
// the edit: when the working rendition cannot be read, an alert says so and nothing is exported.
// Main thread only.
#pragma once

#include <QImage>
#include <QLatin1String>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

#include "factory/editor/FacMenuTable.h"
#include "factory/editor/FacToolMenu.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "share/container/PubExportViewControllerDatasource.h"
#include "share/container/PubExportViewControllerDelegate.h"
#include "shell/base/PhotoEditScreen.h"

class AlbumFolderDO;
class COImage;
class FacNavigateButton;
class FacUndoService;

class FactoryViewController : public PhotoEditScreen,
                              public PubExportViewControllerDatasource,
                              public PubExportViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr double kMenuSeconds = 0.3;

    explicit FactoryViewController(QObject* parent = nullptr);
    ~FactoryViewController() override;

    std::shared_ptr<COImage> image() const { return m_image; }
    // Before the view loads, with a photo whose working rendition is loaded.
    void setImage(std::shared_ptr<COImage> image) override { m_image = std::move(image); }
    std::shared_ptr<FacUndoService> undoService() const { return m_undoService; }

    // Opening a tool screen by its class name; a tool not built yet is logged and nothing changes.
    void navigateToViewControllerWithName(const QString& name);
    void navigateToViewController(FacNavigateButton* button);

    // Undo and Redo follow the history; Save is enabled by the tools' notification.
    void refreshUndoRedoState();
    void enableSaveButton();

    // The tool menu.
    void clickMenuButtons(platform::Button* button);
    void openMenus();
    void openQuickEdit();
    void openColor();
    void openBeautify();
    void openEyes();
    void openHair();
    void openWord();
    void openFrame();
    void openScene();
    void showOpenMenusAnimation(bool hair);
    void closeSecondMenu();

    // The top buttons.
    void goBack();
    void saveAction();
    void saveImageToDoc();
    void exportAction();
    void shareAction();
    void showCompareView();
    void undoAction();
    void redoAction();

    // The export sheet's data source and delegate.
    bool isExportToDocumnet() override { return true; }
    // The working rendition, read from its file when not in memory; a null image, and an alert,
    // when it cannot be read.
    QImage imageForExport() override;
    QString photoPathForExport() override;
    void didClickButtonAtIndex(int index) override;

    // As the album picker's delegate: files the photo into the chosen album.
    bool isNeedShowPhoto() const { return false; }
    void albumSelectedWithController(const std::shared_ptr<AlbumFolderDO>& album,
                                     platform::ViewController* picker);
    // Set by the exit question's "save" answer: the editor closes after an album filing.
    bool isLeaving() const { return m_goBack; }

    // The screen's parts (null before the view loads).
    platform::Button* currentButton() const { return m_currentButton; }
    platform::Button* groupButton(FacMenuGroup group) const;
    platform::Label* groupLabel(FacMenuGroup group) const;
    platform::ImageView* groupImageView(FacMenuGroup group) const;
    // The tool buttons of the open menu, in order.
    QList<FacNavigateButton*> menuButtons() const;
    platform::View* secondMenuView() const { return m_menu.secondMenuView; }
    platform::View* firstRowView() const { return m_menu.firstRowView; }
    platform::View* secondRowView() const { return m_menu.secondRowView; }
    platform::View* thirdRowView() const { return m_menu.thirdRowView; }
    platform::View* coverView() const { return m_menu.coverView; }
    platform::ImageView* previewImageView() const { return m_previewImageView; }
    platform::ImageView* arrowImageView() const { return m_menu.arrowImageView; }
    platform::Button* backButton() const { return m_backButton; }
    platform::Button* saveButton() const { return m_saveButton; }
    platform::Button* compareButton() const { return m_compareButton; }
    platform::Button* undoButton() const { return m_undoButton; }
    platform::Button* redoButton() const { return m_redoButton; }
    platform::Button* exportButton() const { return m_exportButton; }
    platform::Button* shareButton() const { return m_shareButton; }

    void viewWillAppear(bool animated) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void buildTopButtons(platform::View* root);
    void applyTheme();
    void wireActions();
    void openToolMenu(FacMenuGroup group);
    void openDirectTool(FacMenuGroup group);
    // The working rendition, loaded when needed; null (with an alert) when it cannot be read.
    QImage editedImageOrAlert();
    // Drops the edit: clears the history and the renditions in memory, then pops.
    void discard();
    // Undo or redo under the loading overlay, then shows the step reached.
    void stepThroughHistory(bool (FacUndoService::*step)());

    std::shared_ptr<COImage> m_image;
    std::shared_ptr<FacUndoService> m_undoService;
    bool m_goBack = false;
    bool m_enableSavebutton = false;  // set when views are rebuilt after an unload
    QPointer<platform::Button> m_currentButton;

    QPointer<platform::ImageView> m_previewImageView;
    FacToolMenu m_menu;
    QPointer<platform::Button> m_backButton;
    QPointer<platform::Button> m_saveButton;
    QPointer<platform::Button> m_compareButton;
    QPointer<platform::Button> m_undoButton;
    QPointer<platform::Button> m_redoButton;
    QPointer<platform::Button> m_exportButton;
    QPointer<platform::Button> m_shareButton;
    QPointer<platform::ImageView> m_topBackgoundImageView;
    QPointer<platform::ImageView> m_headerImageView;
};

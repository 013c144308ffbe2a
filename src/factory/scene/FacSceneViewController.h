// FacSceneViewController: the scene tool. The user picks a category (card, classic, holiday),
// leafs through its scenes one page at a time (the built-in scene, the downloaded ones, then a
// page that opens the download dialog), taps a scene to put the photo behind it, moves, zooms and
// turns the photo inside the window (FacSceneView), looks at a flattened preview and applies: the
// working rendition becomes the scene picture with the photo behind it, at the picture's size.
//
// The photo is flattened at its own pixel density both for Preview and for an Apply straight from
// editing, so the two give the same picture. States: Choosing (category buttons and page controls
// shown), Editing and Previewing (the edit bar shown, paging off); Reselect and Preview/Re-edit
// run the one action of the current state. Views of page n are found by tags: page n + 500,
// scene picture n + 400, window placeholder n + 300, flattened photo n + 10000. Main thread only.
#pragma once

#include <QPointer>
#include <QRectF>
#include <QTransform>

#include "download/RpkResourceBatchControllerDelegate.h"
#include "factory/editor/FactorySubViewController.h"
#include "factory/editor/TapDetectingViewDelegate.h"
#include "factory/scene/FacSceneCatalogue.h"
#include "factory/scene/FacSceneView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageScrollViewDataSource.h"
#include "platform/ui/PgvScrollView.h"

class FacSceneViewController : public FactorySubViewController,
                               public platform::PageScrollViewDataSource,
                               public platform::PageScrollViewDelegate,
                               public TapDetectingViewDelegate,
                               public RpkResourceBatchControllerDelegate {
    Q_OBJECT
public:
    enum class SceneState { Choosing, Editing, Previewing };
    static constexpr int kPageTag = 500;
    static constexpr int kSceneTag = 400;
    static constexpr int kPlaceholderTag = 300;
    static constexpr int kFlattenedTag = 10000;
    static constexpr int kSetSceneTag = 200;
    static constexpr int kOldPagesTag = 2000;

    explicit FacSceneViewController(QObject* parent = nullptr);
    ~FacSceneViewController() override;

    // Categories and pages.
    void loadSceneData(int sceneType);
    void reloadSceneDataWithoutChangeIndex(int sceneType);
    void clickBottomButton(int sceneType);
    void clickSceneButton();
    void scrollToFirstPage();
    void scrollToLeft();
    void scrollToRight();
    void scrollToLastPage();
    // The scene at a page index, or nullptr past the scenes.
    std::shared_ptr<FacSceneImageDO> getCurrentImageDOById(int index) const;

    // Editing: `tag` is the page index + 200.
    void setScene(int tag);
    void pressReselect();
    void pressPreview();
    void doneEditView();
    void banckToEdit();
    void cancelEditView();
    void backToChooseViewFromPreview();
    void makeCurrentBackImage();
    void showSceneViewAnimate();
    void fallAnimationStop();

    // The photo layer drawn at the photo's own pixel density.
    [[nodiscard]] QImage flattenedPhoto();

    // Tool hooks.
    void saveCurrentImage() override;

    // PageScrollViewDataSource and PageScrollViewDelegate.
    int numberOfPagesInPageScrollView(platform::PageScrollView* pageView) override;
    platform::View* pageScrollViewViewForPageAtIndex(platform::PageScrollView* pageView,
                                                     int index) override;
    std::optional<QSizeF> pageScrollViewSizeForPageAtIndex(platform::PageScrollView* pageView,
                                                           int index) override;
    void pageScrollViewDidChangeToPage(platform::PageScrollView* pageView, int index) override;
    void pageScrollViewTouchEnded(platform::PageScrollView* pageView) override;
    // RpkResourceBatchControllerDelegate.
    void resourceBatchControllerDidDismiss() override;

    // For tests.
    SceneState sceneState() const { return m_state; }
    int sceneType() const { return m_sceneType; }
    int numberOfScene() const { return m_numberOfScene; }
    int currentSceneIndex() const { return m_currentSceneIndex; }
    const FacSceneCatalogue::SceneList& sceneArray() const { return m_sceneArray; }
    platform::PgvScrollView* ttSceneScrollView() const { return m_ttSceneScrollView; }
    FacSceneView* sceneView() const { return m_sceneView; }
    platform::View* contentView() const { return m_contentView; }
    platform::Label* pageLabel() const { return m_pageLabel; }
    platform::Button* editDoneButton() const { return m_editDoneButton; }
    platform::Button* editCancelButton() const { return m_editCancelButton; }
    platform::Button* categoryButton(int sceneType) const;
    platform::View* bottomToolBar() const { return m_bottomToolBar; }
    platform::View* bottomButtonView() const { return m_bottomButtonView; }
    QRectF currentSceneFrame() const { return m_currentSceneFrame; }
    QRectF currentDefaultFrame() const { return m_currentDefaultFrame; }

protected:
    void viewDidLoad() override;

private:
    void buildControls();
    void updatePageText(int index);
    void updateArrows(int index, bool animated);
    void setCategoryButtons(int sceneType);
    void openDownloads();
    void zoomIntoScene();
    void showEditBar(double delay);
    void showChooser(bool fromPreview);
    struct PageParts {
        platform::View* page = nullptr;
        platform::ImageView* scene = nullptr;
        platform::ImageView* placeholder = nullptr;
        platform::ImageView* flattened = nullptr;
    };
    // The views of page n while the page view holds it.
    PageParts pageParts(int index) const;
    void setPaging(bool on);
    // Shows the picture as the flattened photo of the open scene, behind everything in its page.
    platform::ImageView* showFlattenedPhoto(const QImage& picture);
    void dropUnreadableScene(const std::shared_ptr<FacSceneImageDO>& scene);

    std::shared_ptr<FacSceneImageDO> m_currentImageDO;
    QPointer<platform::View> m_contentView;
    QPointer<FacSceneView> m_sceneView;
    QPointer<platform::Label> m_pageLabel;
    QPointer<platform::Button> m_pageLeftButton;
    QPointer<platform::Button> m_pageRightButton;
    QPointer<platform::Button> m_firstPageButton;
    QPointer<platform::Button> m_lastPageButton;
    QPointer<platform::View> m_pageControlView;
    QPointer<platform::Button> m_sceneButton;
    QPointer<platform::View> m_chooseView;
    QPointer<platform::View> m_bottomToolBar;
    QPointer<platform::ImageView> m_bottomToolBarBackView;
    QPointer<platform::View> m_bottomButtonView;
    QPointer<platform::Button> m_cardButton;
    QPointer<platform::Button> m_holidayButton;
    QPointer<platform::Button> m_classicButton;
    QPointer<platform::Button> m_editDoneButton;
    QPointer<platform::Button> m_editCancelButton;
    QPointer<platform::View> m_sceneBottomView;
    int m_sceneType = 0;
    int m_numberOfScene = 0;
    bool m_shouldTouchUpInside = true;
    QTransform m_firstTransform;
    QRectF m_currentSceneFrame;
    QRectF m_currentDefaultFrame;
    int m_currentSceneIndex = 0;
    float m_offsetHeight = 0;
    FacSceneCatalogue::SceneList m_sceneArray;
    QPointer<platform::PgvScrollView> m_ttSceneScrollView;
    QImage m_defaultCAImage;
    SceneState m_state = SceneState::Choosing;
};

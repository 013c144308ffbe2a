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

#include "download/face/RpkResourceBatchControllerDelegate.h"
#include "factory/editor/FactorySubViewController.h"
#include "factory/editor/TapDetectingViewDelegate.h"
#include "factory/scene/FacSceneCatalogue.h"
#include "factory/scene/FacSceneControls.h"
#include "factory/scene/FacSceneFallAnimation.h"
#include "factory/scene/FacScenePageSource.h"
#include "factory/scene/FacSceneView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageScrollViewDataSource.h"
#include "platform/ui/PgvScrollView.h"

class FacSceneViewController : public FactorySubViewController,
                               public platform::PageScrollViewDelegate,
                               public TapDetectingViewDelegate,
                               public RpkResourceBatchControllerDelegate {
    Q_OBJECT
public:
    enum class SceneState { Choosing, Editing, Previewing };
    static constexpr int kPageTag = FacScenePageSource::kPageTag;
    static constexpr int kSceneTag = FacScenePageSource::kSceneTag;
    static constexpr int kPlaceholderTag = FacScenePageSource::kPlaceholderTag;
    static constexpr int kFlattenedTag = FacScenePageSource::kFlattenedTag;
    static constexpr int kSetSceneTag = 200;
    static constexpr int kOldPagesTag = FacSceneFallAnimation::kOldPagesTag;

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

    // PageScrollViewDelegate.
    void pageScrollViewDidChangeToPage(platform::PageScrollView* pageView, int index) override;
    void pageScrollViewTouchEnded(platform::PageScrollView* pageView) override;
    // RpkResourceBatchControllerDelegate.
    void resourceBatchControllerDidDismiss() override;

    // For tests.
    SceneState sceneState() const { return m_state; }
    int sceneType() const { return m_sceneType; }
    int numberOfScene() const { return m_numberOfScene; }
    int currentSceneIndex() const { return m_currentSceneIndex; }
    const FacSceneCatalogue::SceneList& sceneArray() const { return m_pageSource->scenes(); }
    platform::PgvScrollView* ttSceneScrollView() const { return m_ttSceneScrollView; }
    FacSceneView* sceneView() const { return m_sceneView; }
    platform::View* contentView() const { return m_contentView; }
    platform::Label* pageLabel() const { return m_controls.pageLabel; }
    platform::Button* editDoneButton() const { return m_controls.editDoneButton; }
    platform::Button* editCancelButton() const { return m_controls.editCancelButton; }
    platform::Button* categoryButton(int sceneType) const;
    platform::View* bottomToolBar() const { return m_controls.bottomToolBar; }
    platform::View* bottomButtonView() const { return m_controls.bottomButtonView; }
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
    using PageParts = FacScenePageSource::PageParts;
    // The views of page n while the page view holds it.
    PageParts pageParts(int index) const;
    void setPaging(bool on);
    // Shows the picture as the flattened photo of the open scene, behind everything in its page.
    platform::ImageView* showFlattenedPhoto(const QImage& picture);
    void dropUnreadableScene(const std::shared_ptr<FacSceneImageDO>& scene);

    FacScenePageSource* m_pageSource;
    FacSceneFallAnimation* m_fall;
    std::shared_ptr<FacSceneImageDO> m_currentImageDO;
    QPointer<platform::View> m_contentView;
    QPointer<FacSceneView> m_sceneView;
    FacSceneControls m_controls;
    int m_sceneType = 0;
    int m_numberOfScene = 0;
    bool m_shouldTouchUpInside = true;
    QTransform m_firstTransform;
    QRectF m_currentSceneFrame;
    QRectF m_currentDefaultFrame;
    int m_currentSceneIndex = 0;
    QPointer<platform::PgvScrollView> m_ttSceneScrollView;
    SceneState m_state = SceneState::Choosing;
};

// AlbumImagePreviewController: the photos of the browsed album one at a time, full screen, on a
// paged, pinch-zoomable page view: swipes or the arrows move between them, a slide show
// cross-fades through the album every three seconds, and the bars edit, share or delete the photo
// shown or open an information panel. It works on the browser's own photo list, so a photo
// deleted here leaves the browser's list too; going back tells the browser and the home screen to
// reload.
//
// A photo's files are deleted only after its row was; a refused delete keeps the photo and says
// so. The slide show hides the pages while it runs; a tap stops it on the photo it shows, and it
// stops whenever the viewer goes away, by any path. The information panel, while it opens, shows
// and closes, holds the keys (platform::CoveringView): Escape is its Close. Faded out with the
// bars, it holds none until they are back. Main thread only.
#pragma once

#include <QPointer>
#include <QTimer>

#include <memory>

#include "album/browser/AlbumImagePreviewControllerDataSource.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/PageScrollViewDataSource.h"
#include "platform/ui/PgvScrollView.h"
#include "platform/ui/ViewController.h"

namespace platform {
class Button;
class ImageView;
class Label;
class TextView;
class View;
}  // namespace platform

class AlbumImagePreviewController : public platform::ViewController,
                                    public platform::PageScrollViewDataSource,
                                    public platform::PageScrollViewDelegate {
    Q_OBJECT
public:
    using ImageList = AlbumImagePreviewControllerDataSource::ImageList;

    static constexpr int kSlideIntervalMs = 3000;
    static constexpr int kPageTagBase = 500;
    static constexpr int kPictureTagBase = 400;

    explicit AlbumImagePreviewController(QObject* parent = nullptr);
    ~AlbumImagePreviewController() override;

    // Asked once, when the view loads.
    void setDataSource(AlbumImagePreviewControllerDataSource* dataSource) {
        m_dataSource.reset(dataSource);
    }

    std::shared_ptr<ImageList> imageViewPoolArray() const { return m_imageViewPoolArray; }
    int centerPhoto() const { return m_centerPhoto; }
    int currentPlayedIndex() const { return m_currentPlayedIndex; }
    bool isPlaying() const { return m_playTimer.isActive(); }
    // The slide show's repeating timer; nullptr while no show runs.
    const QTimer* playTimer() const { return isPlaying() ? &m_playTimer : nullptr; }
    platform::PgvScrollView* ttSceneScrollView() const { return m_ttSceneScrollView; }

    platform::Label* titleLable() const { return m_titleLable; }
    platform::Button* backButton() const { return m_backButton; }
    platform::Button* editButton() const { return m_editButton; }
    platform::Button* optionButton() const { return m_optionButton; }
    platform::Button* leftButton() const { return m_leftButton; }
    platform::Button* rightButton() const { return m_rightButton; }
    platform::Button* playButton() const { return m_playButton; }
    platform::Button* deleteButton() const { return m_deleteButton; }
    platform::Button* infoEditButton() const { return m_infoEditButton; }
    platform::Button* closeEditButton() const { return m_closeEditButton; }
    platform::View* topNavigationBar() const { return m_topNavigationBar; }
    platform::View* infomationView() const { return m_infomationView; }
    // True once the information panel has opened in full, until its Close.
    bool isInfoPanelOpen() const { return m_infoPanelOpen; }
    platform::ImageView* frontImageView() const { return m_frontImageView; }
    platform::ImageView* backImageView() const { return m_backImageView; }

    // Actions.
    void backButtonAction();
    void editButtonAction();
    void optionButtonAction();
    void leftButtonAction();
    void rightButtonAction();
    void playButtonAction();
    void deleteButtonAction();
    void infoEditButtonAction();
    void closeEditButtonAction();

    void playPreviewAnimation();
    void stopSlideShow();
    void refreshButtonsState();
    void refreshTitle();
    void showToolBar();
    void hideToolBar();
    void setAllButtonsEnabled(bool enabled);

    // The page view's questions and notices.
    int numberOfPagesInPageScrollView(platform::PageScrollView* pageView) override;
    platform::View* pageScrollViewViewForPageAtIndex(platform::PageScrollView* pageView,
                                                     int index) override;
    std::optional<QSizeF> pageScrollViewSizeForPageAtIndex(platform::PageScrollView* pageView,
                                                           int index) override;
    void pageScrollViewDidChangeToPage(platform::PageScrollView* pageView, int index) override;
    void pageScrollViewWillBeginDragging(platform::PageScrollView* pageView) override;
    void pageScrollViewTouchEnded(platform::PageScrollView* pageView) override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void setBarsAlpha(qreal alpha);
    void deleteImageAnimationEnded();
    int photoCount() const;

    // The opener, which outlives the viewer it pushed; a QObject is forgotten when it goes.
    platform::DelegatePointer<AlbumImagePreviewControllerDataSource> m_dataSource;
    std::shared_ptr<ImageList> m_imageViewPoolArray = std::make_shared<ImageList>();
    int m_centerPhoto = 0;
    int m_currentPlayedIndex = 0;
    QTimer m_playTimer;

    QPointer<platform::PgvScrollView> m_ttSceneScrollView;
    platform::View* m_chooseView = nullptr;
    // Covers the pages while the slide show runs, so only the slide on show can be seen.
    platform::View* m_slideBackdrop = nullptr;
    platform::ImageView* m_frontImageView = nullptr;
    platform::ImageView* m_backImageView = nullptr;
    platform::ImageView* m_curPlayImageView = nullptr;
    platform::ImageView* m_nextPlayImageView = nullptr;
    platform::View* m_topNavigationBar = nullptr;
    platform::View* m_bottomToolBar = nullptr;
    platform::View* m_infomationView = nullptr;
    bool m_infoPanelOpen = false;
    // From the panel's opening until it is a tab again: it holds the keys while the bars show.
    bool m_infoPanelOut = false;
    platform::Label* m_titleLable = nullptr;
    platform::TextView* m_infoTextField = nullptr;
    platform::ImageView* m_topbarBGImageView = nullptr;
    platform::ImageView* m_bottomBarBGImageView = nullptr;
    platform::Button* m_backButton = nullptr;
    platform::Button* m_editButton = nullptr;
    platform::Button* m_optionButton = nullptr;
    platform::Button* m_leftButton = nullptr;
    platform::Button* m_rightButton = nullptr;
    platform::Button* m_playButton = nullptr;
    platform::Button* m_deleteButton = nullptr;
    platform::Button* m_infoEditButton = nullptr;
    platform::Button* m_closeEditButton = nullptr;
};

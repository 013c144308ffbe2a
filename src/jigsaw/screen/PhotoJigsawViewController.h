// PhotoJigsawViewController: the collage maker's screen. It shows the canvas with a random
// template of the chosen mode (template or free) over a random background of that mode, beside a
// column of buttons: add or replace photos, pick a background, rearrange a template's photos in
// edit mode, and draw another template (the Switch button, or shaking the phone: Ctrl+Shift+Z on
// a desktop). Export opens a popover with three exits for the collage: the system photo album,
// one of the application's albums, and sharing.
//
// The first load runs behind the activity display: the background list is read on the main
// thread, and the templates and the one chosen picture are read on a worker. While a Switch or
// shake animation or the export popover runs, the controls are locked and shakes are ignored. A
// mode change that the photo count has no template of the other kind for is turned back, so the
// canvas never shows one kind under the other kind's switch.
//
// A memory warning lets the export popover go while it is off screen. Main thread only.
#pragma once

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "album/edit/AlbumSelectDelegate.h"
#include "jigsaw/canvas/PJLayerAnimation.h"
#include "jigsaw/screen/ControlButton.h"
#include "jigsaw/screen/PJBgImageListViewControllerDelegate.h"
#include "jigsaw/screen/PJCollagePhoto.h"
#include "jigsaw/screen/PJControlBarSource.h"
#include "jigsaw/screen/PJExportView.h"
#include "jigsaw/screen/PJExportViewDelegate.h"
#include "jigsaw/screen/PJSegmentedControlDelegate.h"
#include "jigsaw/screen/QmvMultiImagePicker.h"
#include "jigsaw/screen/QmvMultiImagePickerDelegate.h"
#include "platform/core/Worker.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/ViewController.h"
#include "shell/base/PhotoCollageScreen.h"
#include "shell/notices/PubAdBannerDelegate.h"

class COImage;
class PJControlBar;
class PJSegmentedControl;
class PJSketchpad;
class SystemAdBannerDelegate;
namespace platform {
class Button;
class Label;
class View;
}  // namespace platform

class PhotoJigsawViewController : public PhotoCollageScreen,
                                  public PJSegmentedControlDelegate,
                                  public PJBgImageListViewControllerDelegate,
                                  public QmvMultiImagePickerDelegate,
                                  public PJAnimationDelegate,
                                  public PJExportViewDelegate,
                                  public AlbumSelectDelegate,
                                  public PubAdBannerDelegate {
    Q_OBJECT
public:
    using LocationSource = PJCollagePhoto::LocationSource;
    // The device's last known position for filed collages; none before the first fix.
    static void setLocationSource(LocationSource source);

    // Any axis beyond this many g is a shake.
    static constexpr double kShakeThreshold = 2.0;
    static constexpr QRectF kCanvasFrame{20, 38, 240, 360};

    explicit PhotoJigsawViewController(QObject* parent = nullptr);
    ~PhotoJigsawViewController() override;

    void setDefaultImages(const QList<QImage>& images) override { m_defaultImages = images; }

    platform::View* contentView() const { return m_contentView; }
    PJSketchpad* pad() const { return m_pad; }
    PJControlBar* controlBar() const { return m_controlBar; }
    PJSegmentedControl* modeSegmentedControl() const { return m_modeSegmentedControl; }
    platform::Button* leftTitleBarButton() const { return m_leftTitleBarButton; }
    platform::Button* rightTitleBarButton() const { return m_rightTitleBarButton; }
    platform::Label* editingTextLabel() const { return m_editingTextLabel; }
    platform::View* lockView() const { return m_lockView; }
    PJExportView* exportView() const { return m_exportView; }
    QmvMultiImagePicker* picker() const { return m_picker; }
    const QList<ControlButton>& allButtons() const { return m_barSource->buttons(); }
    bool isAccelerometerEnabled() const { return m_accelerometerEnabled; }
    bool isLocked() const { return m_locked; }
    // True until the first load has put the canvas up.
    bool isLoading() const { return m_loading; }
    // The mode number of the background functions: 1 template, 2 free.
    int mode() const;

    void loadTemplates();
    void shakeRandomResult();
    void buttonRandomResult();
    void edit();
    void editComplete();
    void editCancel();
    void changeBackground();
    void addPhotos();
    void backToMenu();
    void exportCollage();  // the Export button
    void reloadControlBar();
    void lockControlsWithMaskColor(bool lock, bool mask);
    void setAccelerometerEnabled(bool enabled);
    // The phone's accelerometer report, in g.
    void accelerometerDidAccelerate(double x, double y, double z);
    void showAdvertisement();

    // A new photo model of the picture carrying the last known position ("no location" without).
    [[nodiscard]] std::shared_ptr<COImage> getCOImageFromUIImage(const QImage& image) const;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // PJSegmentedControlDelegate
    void thePJSegmentedControlValueChanged(PJSegmentedControl* control) override;
    // PJBgImageListViewControllerDelegate
    void bgImageListViewControllerDidSelectImage(const QImage& image) override;
    // QmvMultiImagePickerDelegate
    void multiImagePickerDidFinishLoadImages(QmvMultiImagePicker* picker,
                                             const QList<QImage>& images) override;
    // PJAnimationDelegate
    void animationDidStopFinished(PJLayerAnimation* animation, bool finished) override;
    // PJExportViewDelegate
    void exportViewSaveButtonPressed(PJExportView* view) override;
    void exportViewSaveToDocButtonPressed(PJExportView* view) override;
    void exportViewShareButtonPressed(PJExportView* view) override;
    void exportViewCancelButtonPressed(PJExportView* view) override;
    // AlbumSelectDelegate
    bool isNeedShowPhoto() override { return false; }
    void albumSelectedWithController(const std::shared_ptr<AlbumFolderDO>& album,
                                     AlbumSelectController* controller) override;
    // PubAdBannerDelegate
    void didReceiveAdView() override;

protected:
    void loadView() override;

private:
    void buildTopBar(platform::View* root);
    void endEdit(bool save);
    void firstLoad();
    void finishFirstLoad(const QImage& background);
    void loadRandomBackground();
    bool hasTemplatesForMode(int segment) const;
    void imageDidFinishSavingWithError(const QString& error);
    // Shakes count only while nothing locks the screen or lies over it.
    bool mayTakeShakes() const;

    platform::View* m_contentView = nullptr;
    PJSketchpad* m_pad = nullptr;
    QPointer<QmvMultiImagePicker> m_picker;
    PJControlBar* m_controlBar = nullptr;
    PJControlBarSource* m_barSource;
    PJSegmentedControl* m_modeSegmentedControl = nullptr;
    platform::Button* m_leftTitleBarButton = nullptr;
    platform::Button* m_rightTitleBarButton = nullptr;
    platform::Label* m_editingTextLabel = nullptr;
    platform::View* m_lockView = nullptr;
    QPointer<PJExportView> m_exportView;
    QList<QImage> m_defaultImages;
    bool m_bFirst = true;
    bool m_loading = true;
    bool m_locked = false;
    bool m_accelerometerEnabled = false;
    bool m_saving = false;
    QMetaObject::Connection m_shakeConnection;
    QPointer<platform::Worker> m_backgroundWorker;
    SystemAdBannerDelegate* m_adBannerDelegate = nullptr;
};

// The photo source sheet: a board that falls from the top of the screen with a little bounce and
// offers three sources of a photo, the device's photo library, its camera (hidden when there is
// none) and the application's own albums. The chosen picture is wrapped in a new photo model and
// handed to the opener, which closes the sheet. Back flies the board up and tells the opener.
//
// The opener shows the sheet with the overlay presenter (no animation). The library picker is
// made once and presented again for each pick; the album picker opens in photo mode. A camera
// picture carries the last known position, or the no-location value when there was no fix. An
// album photo whose working file cannot be read is not handed over: a warning shows and the
// sheet stays. Main thread only.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "album/edit/AlbumSelectDelegate.h"
#include "album/edit/PubEntranceViewControllerDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

class COImage;
namespace platform {
class View;
}  // namespace platform

class PubEntranceViewController : public platform::ViewController,
                                  public platform::ImagePickerControllerDelegate,
                                  public AlbumSelectDelegate {
    Q_OBJECT
public:
    // The device's last position, or no value without a fix. The composition root hands in the
    // application's location manager; without a source there is never a fix.
    using LocationSource = std::function<std::optional<platform::LocationCoordinate2D>()>;
    static void setLocationSource(LocationSource source);

    explicit PubEntranceViewController(QObject* parent = nullptr);
    ~PubEntranceViewController() override;

    // Kept until the sheet goes (a QObject delegate is forgotten when it is destroyed).
    PubEntranceViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(PubEntranceViewControllerDelegate* delegate) { m_delegate.reset(delegate); }

    // The parts of the board (made when the view loads).
    platform::View* controlBoardView() const { return m_controlBoardView; }
    platform::ImageView* controlBoardBgImageView() const { return m_controlBoardBgImageView; }
    platform::Label* titleLabel() const { return m_titleLabel; }
    platform::Button* albumButton() const { return m_albumButton; }
    platform::Label* albumNameLabel() const { return m_albumNameLabel; }
    platform::Button* cameraButton() const { return m_cameraButton; }
    platform::Label* cameraNameLabel() const { return m_cameraNameLabel; }
    platform::Button* docButton() const { return m_docButton; }
    platform::Label* docNameLabel() const { return m_docNameLabel; }
    platform::Button* backButton() const { return m_backButton; }
    platform::ImagePickerController* imagePickerController() const { return m_imagePicker; }
    std::shared_ptr<COImage> coImg() const { return m_coImg; }
    // The next step of the falling bounce, and whether a board animation runs.
    qreal offsetHeight() const { return m_offsetHeight; }
    bool animation() const { return m_animation; }

    // Library, camera, own albums or back, by the button pressed.
    void buttonsActions(platform::Button* sender);
    // One step of the falling bounce; each step runs the next when it ends.
    void fallAnimationStop();
    // The board flies up out of sight, then `then` runs.
    void flyUpAnimationWith(std::function<void()> then);
    // The end of a pick: the opener gets the photo model.
    void imagePickerControllerDismissed();
    // Adds the sheet's view to `view` and fades it in.
    void showEntranceOnController(platform::View* view);

    void imagePickerControllerDidFinishPickingMediaWithInfo(
        platform::ImagePickerController* picker,
        const platform::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(platform::ImagePickerController* picker) override;

    bool isNeedShowPhoto() override { return true; }
    void photoSelected(const std::shared_ptr<AlbumPhotoDO>& photo) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void presentImagePicker(platform::ImagePickerController::SourceType source);
    void presentAlbumPicker();
    // Dismisses what the sheet presents; the library picker is kept for the next pick.
    void dismissPresented();
    // The camera's record: the last position, or the no-location value.
    static std::shared_ptr<AlbumPhotoDO> cameraRecord();

    platform::DelegatePointer<PubEntranceViewControllerDelegate> m_delegate;
    QPointer<platform::ImagePickerController> m_imagePicker;
    // Holds the library picker between its presentations.
    QObject* m_pickerKeeper = nullptr;
    std::shared_ptr<COImage> m_coImg;
    qreal m_offsetHeight = 0;
    bool m_animation = false;

    QPointer<platform::View> m_controlBoardView;
    QPointer<platform::ImageView> m_controlBoardBgImageView;
    QPointer<platform::Label> m_titleLabel;
    QPointer<platform::Button> m_albumButton;
    QPointer<platform::Label> m_albumNameLabel;
    QPointer<platform::Button> m_cameraButton;
    QPointer<platform::Label> m_cameraNameLabel;
    QPointer<platform::Button> m_docButton;
    QPointer<platform::Label> m_docNameLabel;
    QPointer<platform::Button> m_backButton;
};

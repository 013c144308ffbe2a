// AlbumImageEditInfoController: the photo info form: one photo of an album with its title, tag,
// description, star rating, modification date and location, the choice of the photo as the
// album's cover, and the shared location map. It edits a copy of the photo's record and writes
// it through the album service on Save; Back discards everything, the cover choice included.
//
// A save the store refuses shows a message and keeps the form open with what the user entered.
// Whether the description shows its placeholder is kept as state, so a description that reads
// like the placeholder is still saved. Main thread only.
#pragma once

#include <QPointer>

#include <memory>

#include "album/edit/AlbumImageEditInfoDelegate.h"
#include "album/edit/AlbumMapView.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "shell/widgets/PublicKeyboardTabBarDelegate.h"

class AlbumPhotoDO;
class COImage;
class ColorfulTextfeild;
class PublicKeyboardTabBar;
class StarButton;
namespace platform {
class Button;
class ImageView;
class Label;
class ScrollView;
class TextField;
class TextView;
class View;
}  // namespace platform

class AlbumImageEditInfoController : public platform::ViewController,
                                     public platform::TextFieldDelegate,
                                     public platform::TextViewDelegate,
                                     public PublicKeyboardTabBarDelegate,
                                     public AlbumMapViewDelegate {
    Q_OBJECT
public:
    explicit AlbumImageEditInfoController(QObject* parent = nullptr);
    ~AlbumImageEditInfoController() override;

    // Not retained: the opener outlives the form it pushed.
    AlbumImageEditInfoDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlbumImageEditInfoDelegate* delegate) { m_delegate.reset(delegate); }

    std::shared_ptr<COImage> selectedImage() const { return m_selectedImage; }
    std::shared_ptr<AlbumPhotoDO> editingPhoto() const { return m_editingPhoto; }
    int editingAlbumIconID() const { return m_editingAlbumIconID; }
    bool descriptionShowsPlaceholder() const { return m_descriptionShowsPlaceholder; }

    ColorfulTextfeild* titleTextField() const { return m_titleTextField; }
    platform::TextField* tagTextField() const { return m_tagTextField; }
    platform::TextView* descriptionTextView() const { return m_descriptionTextView; }
    platform::ImageView* photoImageView() const { return m_photoImageView; }
    platform::Label* modifiedDateLabel() const { return m_modifiedDateLabel; }
    StarButton* starButton() const { return m_starButton; }
    platform::Button* setDefaultImageButton() const { return m_setDefaultImageButton; }
    platform::Button* saveButton() const { return m_saveButton; }
    platform::Button* backButton() const { return m_backButton; }
    platform::View* mapParentView() const { return m_mapParentView; }
    AlbumMapView* mapContainerView() const { return m_mapContainerView; }

    void saveButtonClicked();
    void backButtonClicked();
    void setDefaultImageButtonClicked();

    std::optional<platform::LocationCoordinate2D> annotationLocation() override;

    bool textFieldShouldReturn(platform::TextField* textField) override;
    void textFieldDidBeginEditing(platform::TextField* textField) override;
    bool textViewShouldBeginEditing(platform::TextView* textView) override;
    void textViewDidBeginEditing(platform::TextView* textView) override;
    void textViewDidEndEditing(platform::TextView* textView) override;
    void keyboardTabbarWillDismiss() override;

    void viewWillDisappear(bool animated) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void loadUI();
    void showDescriptionPlaceholder();
    void beginDescriptionAnimation();
    QString descriptionText() const;

    platform::DelegatePointer<AlbumImageEditInfoDelegate> m_delegate;
    std::shared_ptr<COImage> m_selectedImage;
    std::shared_ptr<AlbumPhotoDO> m_editingPhoto;
    int m_editingAlbumIconID = -1;
    bool m_descriptionShowsPlaceholder = false;
    QPointer<PublicKeyboardTabBar> m_keyboardTabbar;
    QPointer<AlbumMapView> m_mapContainerView;

    platform::ScrollView* m_scrollView = nullptr;
    ColorfulTextfeild* m_titleTextField = nullptr;
    platform::TextField* m_tagTextField = nullptr;
    platform::TextView* m_descriptionTextView = nullptr;
    platform::ImageView* m_photoImageView = nullptr;
    platform::Label* m_modifiedDateLabel = nullptr;
    platform::Button* m_setDefaultImageButton = nullptr;
    StarButton* m_starButton = nullptr;
    platform::Button* m_backButton = nullptr;
    platform::Button* m_saveButton = nullptr;
    platform::Label* m_topbarTitleLabel = nullptr;
    platform::ImageView* m_bgImageView = nullptr;
    platform::ImageView* m_topbarBGImageView = nullptr;
    platform::ImageView* m_descriptionFrameImageView = nullptr;
    platform::ImageView* m_photoFrameImageView = nullptr;
    platform::ImageView* m_mapFrameImageView = nullptr;
    platform::ImageView* m_iconImageView = nullptr;
    platform::View* m_mapParentView = nullptr;
};

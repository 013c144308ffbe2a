// AlbumFolderEditInfoController: the album form. It creates an album, or changes a copy of an
// album's title, description and colour (the colour through AlbumFolderStyleSelectController),
// saves through the album service, tells its delegate and posts the reload notices. The delegate
// says whether the form creates or edits and whether it was pushed or presented (how it closes).
//
// A blank title is refused with a warning. A save the store refuses shows a warning and keeps
// the form open with everything the user typed. The form never changes the opener's album
// object: an edit works on a copy, which the delegate receives. The album's lock flag and
// password pass through unchanged. Main thread only.
#pragma once

#include <QPointer>

#include <memory>

#include "album/edit/AlbumFolderEditInfoDelegate.h"
#include "album/edit/AlbumFolderStyleSelectDelete.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "shell/widgets/PublicKeyboardTabBar.h"
#include "shell/widgets/PublicKeyboardTabBarDelegate.h"

class AlbumFolderDO;

class AlbumFolderEditInfoController : public platform::ViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public platform::TextFieldDelegate,
                                      public platform::TextViewDelegate,
                                      public AlbumFolderStyleSelectDelete,
                                      public PublicKeyboardTabBarDelegate {
    Q_OBJECT
public:
    explicit AlbumFolderEditInfoController(QObject* parent = nullptr);
    ~AlbumFolderEditInfoController() override;

    // Not retained; a QObject delegate is forgotten when it is destroyed.
    AlbumFolderEditInfoDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlbumFolderEditInfoDelegate* delegate) { m_delegate.reset(delegate); }

    // The new album, or the copy being edited (made when the view loads).
    std::shared_ptr<AlbumFolderDO> editingAlbumFolder() const { return m_editingAlbumFolder; }

    platform::TableView* tableView() const { return m_tableView; }
    platform::TextField* titleTextField() const { return m_titleTextField; }
    platform::TextView* descriptionTextView() const { return m_descriptionTextView; }
    platform::ImageView* styleImageView() const { return m_styleImageView; }
    platform::ImageView* topbarBGImageView() const { return m_topbarBGImageView; }
    platform::Label* titleLabel() const { return m_titleLabel; }
    platform::Button* backButton() const { return m_backButton; }
    platform::Button* saveButton() const { return m_saveButton; }
    PublicKeyboardTabBar* keyboardTabbar() const { return m_keyboardTabbar; }

    // Actions.
    void saveButtonClicked();
    void cancelButtonClicked();
    // Pops or dismisses the form as the delegate's isPush says; stays without an answer.
    void dismiss();

    // The colour picker's questions.
    QString currentColor() override;
    void colorSelected(const QString& colorName) override;

    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<qreal> tableViewHeightForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView* tableView,
                                          const platform::IndexPath& indexPath) override;

    void textFieldDidBeginEditing(platform::TextField* textField) override;
    void textFieldDidEndEditing(platform::TextField* textField) override;
    bool textFieldShouldReturn(platform::TextField* textField) override;
    void textViewDidBeginEditing(platform::TextView* textView) override;
    void textViewDidEndEditing(platform::TextView* textView) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // Each false when the store refused the album.
    bool saveNewAlbum(const std::shared_ptr<AlbumFolderDO>& album);
    bool saveEditedAlbum();
    void showColor(const QString& colorName);

    platform::DelegatePointer<AlbumFolderEditInfoDelegate> m_delegate;
    std::shared_ptr<AlbumFolderDO> m_editingAlbumFolder;

    QPointer<platform::TableView> m_tableView;
    QPointer<platform::TableViewCell> m_titleCell;
    QPointer<platform::Label> m_titleCellTitleLabel;
    QPointer<platform::TableViewCell> m_styleCell;
    QPointer<platform::Label> m_styleCellTitleLabel;
    QPointer<platform::ImageView> m_styleImageView;
    QPointer<platform::TextField> m_titleTextField;
    QPointer<platform::TextView> m_descriptionTextView;
    // The album's lock flag; never on screen.
    QPointer<platform::Switch> m_passSwitch;
    QPointer<platform::ImageView> m_bgImageView;
    QPointer<platform::ImageView> m_topbarBGImageView;
    QPointer<platform::Label> m_titleLabel;
    QPointer<platform::Button> m_backButton;
    QPointer<platform::Button> m_saveButton;
    QPointer<PublicKeyboardTabBar> m_keyboardTabbar;
};

// PubExportViewController: the export sheet, a board of big buttons that slides up from the
// bottom over the editor (Save, Export) or the album browser (a photo's Export). It saves the
// picture into the system photo album, files it as a new photo into an own album the user picks,
// posts it to Facebook, mails it, and offers the share dialog ("SNS") through its delegate.
//
// The opener sets the data source (and, where it wants answers, the delegate) before the view
// loads, through the invokable setters, and shows the sheet with the overlay presenter without
// animation; Done slides the board down and removes the sheet. Neither is retained.
//
// The picture is always asked for on the main thread; only its encoding and writing run on a
// worker. A failed save or filing is shown to the user, never the "done" message, and a failed
// filing posts no reload notices. Main thread only.
#pragma once

#include <QImage>
#include <QPointer>

#include "album/edit/AlbumSelectDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "share/container/MailDelegate.h"
#include "share/container/MailSource.h"
#include "share/container/MailUIUtil.h"
#include "share/container/PubExportViewControllerDatasource.h"
#include "share/container/PubExportViewControllerDelegate.h"

class PubExportViewController : public platform::ViewController,
                                public MailSource,
                                public MailDelegate,
                                public AlbumSelectDelegate,
                                public platform::AlertViewDelegate {
    Q_OBJECT
public:
    static constexpr double kSlideSeconds = 0.4;

    explicit PubExportViewController(QObject* parent = nullptr);
    ~PubExportViewController() override;

    PubExportViewControllerDatasource* datasource() const { return m_datasource.get(); }
    void setDatasource(PubExportViewControllerDatasource* datasource) {
        m_datasource.reset(datasource);
    }
    PubExportViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(PubExportViewControllerDelegate* delegate) { m_delegate.reset(delegate); }

    // The one action of all six buttons.
    void buttonsActions(platform::Button* sender);
    // The system-album save's completion: an empty error means saved.
    void imageDidFinishSavingWithError(const QString& error);
    void sendEmail();
    void exportToFaceBook();

    // AlbumSelectDelegate: albums only; the chosen one gets the picture as a new photo.
    bool isNeedShowPhoto() override { return false; }
    void albumSelectedWithController(const std::shared_ptr<AlbumFolderDO>& album,
                                     AlbumSelectController* controller) override;

    // MailSource.
    QString getSubject() override;
    QString getContent() override;
    QList<MailAttachInfo> getAttachInfos() override;
    QStringList getTOMailAddress() override { return {}; }
    bool isContentHtml() override { return false; }
    // MailDelegate.
    void showMailUI(platform::MailComposeViewController* composer) override;
    void showResultandDoEnd(const QString& result,
                            platform::MailComposeViewController* picker) override;

    // The parts (made when the view loads).
    platform::Button* doneButton() const { return m_doneButton; }
    platform::Button* albumButton() const { return m_albumButton; }
    platform::Button* docButton() const { return m_docButton; }
    platform::Button* facebookButton() const { return m_facebookButton; }
    platform::Button* mailButton() const { return m_mailButton; }
    platform::Button* twitterButton() const { return m_twitterButton; }
    platform::Label* exportTitleLable() const { return m_exportTitleLable; }
    platform::Label* docLabel() const { return m_docLabel; }
    platform::Label* albumLabel() const { return m_albumLabel; }
    platform::Label* faceBookLable() const { return m_faceBookLable; }
    platform::Label* mailLable() const { return m_mailLable; }
    platform::Label* twitterLable() const { return m_twitterLable; }
    platform::View* controlBoardView() const { return m_controlBoardView; }
    platform::ImageView* controlBoardBgImageView() const { return m_controlBoardBgImageView; }
    MailUIUtil* mailVController() const { return m_mailVController; }
    // A slide runs: taps are ignored.
    bool animation() const { return m_animation; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void saveToSystemAlbum();
    void openAlbumPicker();
    void tellDelegate(int index);
    void slideBoardBy(qreal dy, std::function<void()> then);
    void closeSheet();

    platform::DelegatePointer<PubExportViewControllerDatasource> m_datasource;
    platform::DelegatePointer<PubExportViewControllerDelegate> m_delegate;
    QPointer<MailUIUtil> m_mailVController;
    bool m_animation = false;
    bool m_filing = false;

    QPointer<platform::Button> m_doneButton;
    QPointer<platform::Button> m_albumButton;
    QPointer<platform::Button> m_docButton;
    QPointer<platform::Button> m_facebookButton;
    QPointer<platform::Button> m_mailButton;
    QPointer<platform::Button> m_twitterButton;
    QPointer<platform::Label> m_exportTitleLable;
    QPointer<platform::Label> m_docLabel;
    QPointer<platform::Label> m_albumLabel;
    QPointer<platform::Label> m_faceBookLable;
    QPointer<platform::Label> m_mailLable;
    QPointer<platform::Label> m_twitterLable;
    QPointer<platform::View> m_controlBoardView;
    QPointer<platform::ImageView> m_controlBoardBgImageView;
};

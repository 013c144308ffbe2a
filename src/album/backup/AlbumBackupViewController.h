// The backup panel: a small board over the screen with the progress text, a progress bar and one
// button, which stops the backup while it runs and closes the panel once it is done. The backup
// manager adds the panel's view to the key window and fills it. Main thread only.
#pragma once

#include <QPointer>

#include "album/backup/AlbumBackupViewControllerDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ViewController.h"

class AlbumBackupViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit AlbumBackupViewController(QObject* parent = nullptr);

    // Not retained; a delegate that is a QObject is forgotten when it is destroyed.
    AlbumBackupViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlbumBackupViewControllerDelegate* delegate) { m_delegate.reset(delegate); }

    platform::ImageView* bgImageView();
    platform::Label* infoLabel();
    platform::ProgressView* backupProgressView();
    platform::Button* cancelButton();
    platform::Label* cancelButtonLabel();

protected:
    void loadView() override;

private:
    platform::DelegatePointer<AlbumBackupViewControllerDelegate> m_delegate;
    QPointer<platform::ImageView> m_bgImageView;
    QPointer<platform::Label> m_infoLabel;
    QPointer<platform::ProgressView> m_backupProgressView;
    QPointer<platform::Button> m_cancelButton;
    QPointer<platform::Label> m_cancelButtonLabel;
};

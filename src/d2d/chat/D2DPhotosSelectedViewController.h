// A grid in which the user collects up to 5 album photos to send together: an add cell opens the
// album picker (a photo inside an album), each photo cell has a delete button, and Send hands
// the list to the delegate (on phones the screen then leaves its stack). The chat sends one
// photo per message and does not open it. Main thread only.
#pragma once

#include <QList>
#include <QPointer>

#include <memory>

#include "album/edit/AlbumSelectDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/ViewController.h"
#include "shell/widgets/CrossTableView.h"
#include "shell/widgets/CrossTableViewDataSource.h"
#include "shell/widgets/CrossTableViewDelegate.h"

class AlbumPhotoDO;
class D2DPhotosSelectedViewController;

namespace platform {
class Button;
class NavigationController;
}  // namespace platform

class D2DPhotosSelectedViewControllerDelegate {
public:
    virtual ~D2DPhotosSelectedViewControllerDelegate() = default;
    virtual void D2DPhotosSelectedViewControllerDidSelectedImages(
        D2DPhotosSelectedViewController* controller,
        const QList<std::shared_ptr<AlbumPhotoDO>>& images) = 0;
};

class D2DPhotosSelectedViewController : public platform::ViewController,
                                        public CrossTableViewDataSource,
                                        public CrossTableViewDelegate,
                                        public AlbumSelectDelegate {
    Q_OBJECT
public:
    static constexpr int kPickLimit = 5;
    static constexpr int kDeleteTagBase = 8200;
    static constexpr qreal kRowHeight = 155;

    explicit D2DPhotosSelectedViewController(QObject* parent = nullptr);

    D2DPhotosSelectedViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(D2DPhotosSelectedViewControllerDelegate* delegate) {
        m_delegate.reset(delegate);
    }
    const QList<std::shared_ptr<AlbumPhotoDO>>& selectedImages() const { return m_selectedImages; }

    quint32 crossTableViewNumberOfCells(CrossTableView* grid) override;
    quint32 crossTableViewColumnsPerRow(CrossTableView* grid) override;
    CrossTableViewCell* crossTableViewCellForRowAtIndex(CrossTableView* grid,
                                                        quint32 index) override;
    bool hasHeightForRowAtIndex() const override { return true; }
    qreal crossTableViewHeightForRowAtIndex(CrossTableView* grid, quint32 index) override;
    bool hasDidSelectRowAtIndex() const override { return true; }
    void crossTableViewDidSelectRowAtIndex(CrossTableView* grid, quint32 index) override;

    bool isNeedShowPhoto() override { return true; }
    void photoSelected(const std::shared_ptr<AlbumPhotoDO>& photo) override;
    void close();
    // The delete button of a cell, which carries the photo's position plus kDeleteTagBase.
    void deleteImage(platform::View* button);
    // Send.
    void buttonPressed();

    CrossTableView* crossTableView() const { return m_crossTableView; }
    platform::Button* sendButton() const { return m_button; }
    platform::NavigationController* picker() const { return m_picker; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void loadUI();
    void updateTitle();

    CrossTableView* m_crossTableView = nullptr;
    QList<std::shared_ptr<AlbumPhotoDO>> m_selectedImages;
    QPointer<platform::NavigationController> m_picker;
    platform::DelegatePointer<D2DPhotosSelectedViewControllerDelegate> m_delegate;
    platform::Button* m_button = nullptr;
};

// The conversation with one peer: the stored messages as bubbles, ten at a time with older pages
// on "load more", every message sent or received while it is open, and a bottom bar whose
// "Send Image" button sends a photo picked in the album picker, with the upload's progress in
// the activity display. Tapping a picture opens its preview. The bottom bar shows only while
// the peer is online. The device-link manager opens it (openChat) and keeps a link to it while
// it is on the peer browser's stack. Main thread only.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>

#include <memory>

#include "album/edit/AlbumSelectDelegate.h"
#include "d2d/chat/BubbleCellView.h"
#include "d2d/chat/D2DPhotosConfirmViewController.h"
#include "d2d/chat/SendMessageViewController.h"
#include "platform/ui/TableView.h"

class D2DManager;
class D2DChatScreen;
class D2DMessageInfoDO;

namespace platform {
class Button;
class ImageView;
class NavigationController;
}  // namespace platform

class ChatViewController : public SendMessageViewController,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate,
                           public BubbleCellViewDelegate,
                           public AlbumSelectDelegate {
    Q_OBJECT
public:
    using Message = std::shared_ptr<D2DMessageInfoDO>;
    static constexpr int kPageSize = 10;
    static constexpr int kTableTag = 300;
    static constexpr int kBubbleTag = 30000;
    static constexpr qreal kScreenWidth = 320;
    // The chat's height where no navigation controller sizes it.
    static constexpr qreal kScreenHeight = 436;

    explicit ChatViewController(QObject* parent = nullptr);
    ~ChatViewController() override;

    // Makes the chat with the peer and pushes it onto `stack` (the peer browser; none pushes
    // nothing); the answer is what the manager keeps while the chat is open (closing it pops the
    // chat).
    [[nodiscard]] static std::unique_ptr<D2DChatScreen> openChat(
        D2DManager& manager, const std::shared_ptr<D2DNetService>& entry,
        platform::NavigationController* stack);

    // Lays out for an online peer (with the bottom bar) or an absent one (without).
    void setDService(const std::shared_ptr<D2DNetService>& dService) override;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void loadHistory();
    void loadMoreHistory();
    void checkIfAllLoaded();
    void initLoadMore();
    void addMessage(const Message& message);
    void beginProcessRecievedMessage(const Message& message);
    // The peer answered busy or refused: the message's bubble says it was not delivered.
    void messageNotDelivered(qint32 messageID);
    void disconnected();
    // Reloads the table so that freshly made icons show.
    void updateCellWithPicInfo();

    // "Send Image": the album picker in photo mode, or an alert when the peer is not online.
    void sendImage();
    void close();
    bool isNeedShowPhoto() override { return true; }
    void photoSelected(const std::shared_ptr<AlbumPhotoDO>& photo) override;

    // The percentage shown for an upload: whole numbers, 0 to 100, 0 while the total is unknown.
    [[nodiscard]] static int uploadPercent(qint64 bytes, qint64 total);
    void picUploadByteWithTotalFromMessageFromPicInfo(qint64 bytes, qint64 total,
                                                      const Message& message,
                                                      const Picture& picture) override;
    void picUploadFinishedFromMessage(const Picture& picture, const Message& message) override;
    void picUploadFailedFromMessageWithError(const Picture& picture, const Message& message,
                                             const QString& error) override;

    void bubbleCellViewDidTouchPhotosFromSelf(BubbleCellView* view,
                                              const QList<std::shared_ptr<D2DPicInfoDO>>& photos,
                                              bool fromSelf) override;

    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<qreal> tableViewHeightForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;

    const QList<std::shared_ptr<CellInfo>>& cellInfomation() const { return m_cellInfomation; }
    platform::TableView* tableView() const { return m_tableView; }
    platform::Button* sendButton() const { return m_sendBtn; }
    platform::ImageView* sendBarView() const { return m_sendBgImageView; }
    bool historyLoaded() const { return m_historyLoaded; }
    // The rows of received picture messages whose icons are still being made, by message
    // identifier.
    const QHash<qint32, int>& messagesGoingToUpdate() const { return m_messagesGoingToUpdate; }
    D2DPhotosConfirmViewController* photoConfirmViewController() const {
        return m_photoConfirmViewController;
    }
    platform::NavigationController* picker() const { return m_picker; }

protected:
    void loadView() override;

private:
    [[nodiscard]] std::shared_ptr<CellInfo> cellInfoFor(const Message& message,
                                                        const QString& ownDeviceID) const;
    QString ownDeviceID() const;
    void scrollToLastRow();
    void showAlert(const QString& key);
    bool peerIsOnline() const;

    QList<std::shared_ptr<CellInfo>> m_cellInfomation;
    BubbleCellView* m_templateView = nullptr;
    platform::TableView* m_tableView = nullptr;
    QHash<qint32, int> m_messagesGoingToUpdate;
    QPointer<D2DPhotosConfirmViewController> m_photoConfirmViewController;
    QPointer<platform::NavigationController> m_picker;
    bool m_historyLoaded = false;
    platform::ImageView* m_sendBgImageView = nullptr;
    platform::Button* m_sendBtn = nullptr;
    qreal m_barHeight = 0;
};

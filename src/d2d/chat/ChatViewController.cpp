/*
 * Runs the chat screen with one peer: a table of bubble rows built from stored messages, a send
 * bar for picking and uploading a picture, and callbacks that add, mark or refresh rows. openChat
 * creates the controller, pushes it when a navigation stack is given, and hands the manager a
 * ChatScreenLink. That link forwards received messages, delivery failures and disconnects only
 * while the chat still exists. Rows live in m_cellInfomation as CellInfo models, with the newest
 * at the end; history is read from the manager page by page, and older pages are prepended through
 * "load more". Row heights come from one template BubbleCellView that is never shown, while each
 * table cell carries its own tagged BubbleCellView.
 */
#include "d2d/chat/ChatViewController.h"

#include <algorithm>
#include <cmath>

#include "d2d/D2DNames.h"
#include "d2d/chat/D2DAlbumPicker.h"
#include "d2d/chat/D2DChatArt.h"
#include "d2d/chat/D2DPhotosConfirmViewController.h"
#include "d2d/protocol/D2DManager.h"
#include "d2d/store/D2DLogicService.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/widgets/PstActivityIndicator.h"

using platform::IndexPath;
using platform::localizedString;

namespace {

const QColor kTableColour = QColor::fromRgbF(0.859f, 0.886f, 0.929f, 1.0f);
const QColor kSendTitleColour(0x5a, 0x3a, 0x1e);  // dark on the light button art
constexpr qreal kRowGap = 10;
constexpr int kMessageTypePicture = 1;
const QString kCellIdentifier = QStringLiteral("Cell");

// Dereferences the current indicator, so one must exist whenever loading or upload state is shown
// or hidden.
PstActivityIndicator& activity() {
    return *PstActivityIndicator::currentIndicator();
}

// What the manager keeps of the open chat. The chat itself belongs to the navigation stack it
// was pushed onto (or to this link when there was none); closing the link pops it. Its end only
// lets go: the chat no longer reaches the manager, and nothing is popped, since a pop brings the
// peer list back, which would end the manager's chat (this link) again.
class ChatScreenLink : public D2DChatScreen {
public:
    ChatScreenLink(ChatViewController* chat, std::shared_ptr<D2DNetService> entry)
        : m_chat(chat), m_entry(std::move(entry)) {}
    // The QPointer becomes null once the chat is destroyed, so nothing is touched then; a chat
    // with no parent is deleted because nothing else owns it.
    ~ChatScreenLink() override {
        if (!m_chat) {
            return;
        }
        m_chat->setManager(nullptr);
        if (!m_chat->parent()) {
            delete m_chat.data();
        }
    }

    std::shared_ptr<D2DNetService> dService() const override { return m_entry; }
    // Each forward is skipped once the chat has been destroyed.
    void beginProcessRecievedMessage(const std::shared_ptr<D2DMessageInfoDO>& message) override {
        if (m_chat) {
            m_chat->beginProcessRecievedMessage(message);
        }
    }
    void disconnected() override {
        if (m_chat) {
            m_chat->disconnected();
        }
    }
    void messageNotDelivered(qint32 messageID) override {
        if (m_chat) {
            m_chat->messageNotDelivered(messageID);
        }
    }
    void closeChat() override {
        platform::NavigationController* navigation =
            m_chat ? m_chat->navigationController() : nullptr;
        if (!navigation) {
            return;
        }
        // Pops back to the controller just below the chat, which also removes anything pushed over
        // it. A chat at the bottom of the stack (index 0) or missing from it (-1) stays.
        const auto stack = navigation->viewControllers();
        const qsizetype at = stack.indexOf(m_chat.data());
        if (at > 0) {
            navigation->popToViewControllerAnimated(stack.at(at - 1), true);
        }
    }

private:
    QPointer<ChatViewController> m_chat;
    std::shared_ptr<D2DNetService> m_entry;
};

}  // namespace

ChatViewController::ChatViewController(QObject* parent) : SendMessageViewController(parent) {
    // Any icon-finished notice reloads the whole table; the destructor removes the observer, so
    // this closure never runs on a destroyed chat.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, d2dnames::kFinishCreatingIconNotice,
        [this](const platform::Notification&) { updateCellWithPicInfo(); });
}

ChatViewController::~ChatViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::unique_ptr<D2DChatScreen> ChatViewController::openChat(
    D2DManager& manager, const std::shared_ptr<D2DNetService>& entry,
    platform::NavigationController* stack) {
    auto* chat = new ChatViewController;
    chat->setManager(&manager);
    chat->setDService(entry);
    if (stack) {
        stack->pushViewControllerAnimated(chat, true);
    }
    return std::make_unique<ChatScreenLink>(chat, entry);
}

void ChatViewController::loadView() {
    // Laid out at the chat's own height; the bar and button keep to the bottom and the table
    // takes what is left once the navigation controller gives the chat its content height.
    auto* root = new platform::View(QRectF(0, 0, kScreenWidth, kScreenHeight), this);
    root->setAutoresizesSubviews(true);
    setView(root);
    m_templateView = new BubbleCellView(QRectF(0, 0, kScreenWidth, 44), this);

    const QImage bar = d2dChatArt("D2D/d2d_send_bg");
    // The bar height in points is the image's pixel height divided by its device pixel ratio, so
    // 100 px at 2x gives 50. Missing art gives 0.
    m_barHeight = bar.isNull() ? 0 : bar.height() / bar.devicePixelRatio();
    m_sendBgImageView = new platform::ImageView(bar, root);
    m_sendBgImageView->setFrame(QRectF(0, kScreenHeight - m_barHeight, kScreenWidth, m_barHeight));
    m_sendBgImageView->setAutoresizingMask(platform::View::FlexibleTopMargin);
    root->addSubview(m_sendBgImageView);

    const QImage send = d2dChatArt("D2D/d2d_send");
    const QSizeF buttonSize = send.isNull() ? QSizeF() : send.deviceIndependentSize();
    // Centres the button on the bar: y = screen height − (bar + button) / 2. For example, a
    // 50-point bar and a 30-point button give 40 points above the bottom, 10 below the bar's top.
    // Both coordinates are floored.
    m_sendBtn = new platform::Button(
        platform::ButtonType::Custom,
        QRectF(std::floor((kScreenWidth - buttonSize.width()) / 2),
               std::floor(kScreenHeight - (m_barHeight + buttonSize.height()) / 2),
               buttonSize.width(), buttonSize.height()),
        root);
    m_sendBtn->setAutoresizingMask(platform::View::FlexibleTopMargin);
    m_sendBtn->setBackgroundImageForState(send, platform::ControlState::Normal);
    m_sendBtn->setBackgroundImageForState(d2dChatArt("D2D/d2d_send2"),
                                          platform::ControlState::Highlighted);
    m_sendBtn->setTitleForState(localizedString(QStringLiteral("Send Image")),
                                platform::ControlState::Normal);
    m_sendBtn->setTitleColorForState(kSendTitleColour, platform::ControlState::Normal);
    m_sendBtn->addTarget(
        this, [this] { sendImage(); }, platform::ControlEvent::TouchUpInside);
    root->addSubview(m_sendBtn);

    m_tableView = new platform::TableView(QRectF(0, 0, kScreenWidth, kScreenHeight - m_barHeight),
                                          platform::TableViewStyle::Plain, root);
    m_tableView->setAutoresizingMask(platform::View::FlexibleHeight);
    m_tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    m_tableView->setBackgroundColor(kTableColour);
    m_tableView->setTag(kTableTag);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    root->addSubview(m_tableView);
    m_cellInfomation.clear();
    // setDService returns early while the view is not loaded, so it is run again here to show or
    // hide the bar for the peer's current state.
    setDService(dService());
}

void ChatViewController::setDService(const std::shared_ptr<D2DNetService>& dService) {
    SendMessageViewController::setDService(dService);
    if (!isViewLoaded()) {
        return;
    }
    const bool online = peerIsOnline();
    m_sendBgImageView->setHidden(!online);
    m_sendBtn->setHidden(!online);
    const qreal height = view()->bounds().height();
    // When the peer is offline, the bar and button are hidden and the table takes the full view
    // height; when online, the table stops above the bar.
    m_tableView->setFrame(QRectF(0, 0, kScreenWidth, online ? height - m_barHeight : height));
}

bool ChatViewController::peerIsOnline() const {
    // A peer counts as online only when there is a service and it has a netService.
    return dService() && dService()->netService();
}

void ChatViewController::viewWillAppear(bool animated) {
    SendMessageViewController::viewWillAppear(animated);
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->navigationBar()->setBackgroundImage(d2dChatArt("D2D/slt"));
    }
    // History loads only on the first appearance; the indicator shown here is hidden by
    // loadHistory and again in viewDidAppear.
    if (!m_historyLoaded) {
        activity().displayActivity(localizedString(QStringLiteral("Loading...")));
        loadHistory();
    }
}

void ChatViewController::viewDidAppear(bool animated) {
    SendMessageViewController::viewDidAppear(animated);
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->navigationBar()->setBackgroundImage(d2dChatArt("D2D/slt"));
    }
    activity().hide();
}

void ChatViewController::viewDidDisappear(bool animated) {
    SendMessageViewController::viewDidDisappear(animated);
    // Back took the chat off the stack: the manager's chat ends with it.
    platform::NavigationController* navigation = navigationController();
    // A chat still on the stack, for example with something pushed over it, or one presenting a
    // view, keeps running. The manager's send view ends only if it is for this same service,
    // compared by pointer.
    const bool onStack = navigation && navigation->viewControllers().contains(this);
    D2DManager* owner = manager();
    if (!onStack && !presentedViewController() && owner && owner->sendMessageController() &&
        owner->sendMessageController()->dService() == dService()) {
        owner->endSendMessageView();
    }
}

QString ChatViewController::ownDeviceID() const {
    return manager() ? manager()->myInfo().value(QStringLiteral("DeviceID")).toString() : QString();
}

std::shared_ptr<CellInfo> ChatViewController::cellInfoFor(const Message& message,
                                                          const QString& ownDeviceID) const {
    auto info = std::make_shared<CellInfo>();
    const auto& sender = message->MessageSender();
    // A message with no sender counts as the peer's. Any picture makes numberOfImagesToReceive
    // positive, so the row becomes a picture bubble.
    info->fromSelf = sender && sender->DeviceID() == ownDeviceID;
    info->text = message->MessageText();
    info->buddyName = sender ? sender->UserName() : QString();
    info->numberOfImagesToReceive = int(message->pics().size());
    info->gender = sender ? sender->UserSex() : QString();
    info->receivedImageInfoArray = message->pics();
    info->message = message;
    info->messageID = message->MessageID();
    return info;
}

void ChatViewController::loadHistory() {
    // Calling view() forces loadView, so m_tableView exists even before the screen appears.
    view();
    if (manager() && dService()) {
        // Offset 0 reads the newest page, and the rows are replaced rather than merged.
        const auto page = manager()->getMessageListWithUserListFrom(dService(), 0);
        const QString own = ownDeviceID();
        m_cellInfomation.clear();
        for (const auto& message : page) {
            m_cellInfomation.append(cellInfoFor(message, own));
        }
    }
    checkIfAllLoaded();
    m_tableView->reloadData();
    activity().hide();
    scrollToLastRow();
    m_historyLoaded = true;
}

void ChatViewController::loadMoreHistory() {
    activity().displayActivity(localizedString(QStringLiteral("Loading...")));
    if (manager() && dService()) {
        // The offset is the number of rows already shown, so this reads the next older page.
        const auto page =
            manager()->getMessageListWithUserListFrom(dService(), int(m_cellInfomation.size()));
        const QString own = ownDeviceID();
        QList<std::shared_ptr<CellInfo>> older;
        for (const auto& message : page) {
            older.append(cellInfoFor(message, own));
        }
        m_cellInfomation = older + m_cellInfomation;
        // Rows recorded for icon updates moved down by the page.
        for (auto it = m_messagesGoingToUpdate.begin(); it != m_messagesGoingToUpdate.end(); ++it) {
            // For example, a message at row 4 moves to row 24 after a 20-message page.
            it.value() += int(older.size());
        }
    }
    checkIfAllLoaded();
    m_tableView->reloadData();
    activity().hide();
}

void ChatViewController::checkIfAllLoaded() {
    const auto& peer = dService();
    // With no peer or no peer info, the stored count is 0, which always removes the button.
    const int stored = peer && peer->userInfo()
                           ? D2DLogicService().messageCountWithUser(peer->userInfo()->DeviceID())
                           : 0;
    // If more messages are stored than shown, a "load more" button is kept; each check replaces it
    // with a new item.
    if (stored > m_cellInfomation.size()) {
        initLoadMore();
    } else {
        navigationItem()->setRightBarButtonItem(nullptr);
    }
}

void ChatViewController::initLoadMore() {
    auto* more = new platform::BarButtonItem(localizedString(QStringLiteral("load more")),
                                             platform::BarButtonItem::Style::Bordered, this);
    more->setTargetAction(this, [this] { loadMoreHistory(); });
    navigationItem()->setRightBarButtonItem(more);
}

void ChatViewController::scrollToLastRow() {
    if (!m_cellInfomation.isEmpty()) {
        m_tableView->scrollToRowAtIndexPathAtScrollPositionAnimated(
            IndexPath::indexPathForRowInSection(int(m_cellInfomation.size()) - 1, 0),
            platform::TableViewScrollPosition::Bottom, true);
    }
}

void ChatViewController::addMessage(const Message& message) {
    if (!message) {
        return;
    }
    view();
    // Only a repeat of the last row is dropped, such as a failed upload reporting a message that
    // photoSelected already added; an earlier duplicate is appended again.
    if (!m_cellInfomation.isEmpty() && m_cellInfomation.last()->messageID == message->MessageID()) {
        return;
    }
    m_cellInfomation.append(cellInfoFor(message, ownDeviceID()));
    // The table reloads as a whole by itself should the insertion not add up.
    m_tableView->insertRowsAtIndexPathsWithRowAnimation(
        {IndexPath::indexPathForRowInSection(int(m_cellInfomation.size()) - 1, 0)},
        platform::TableViewRowAnimation::Fade);
    scrollToLastRow();
}

void ChatViewController::beginProcessRecievedMessage(const Message& message) {
    platform::log(QStringLiteral("beginProcessRecievedMessage: %1").arg(m_cellInfomation.size()));
    addMessage(message);
    if (message && !message->pics().isEmpty()) {
        // Picture messages are recorded by ID together with the last row, which holds this message
        // even when addMessage dropped it as a repeat.
        m_messagesGoingToUpdate.insert(message->MessageID(), int(m_cellInfomation.size()) - 1);
    }
    platform::log(QStringLiteral("afterProcessRecievedMessage: %1").arg(m_cellInfomation.size()));
}

void ChatViewController::messageNotDelivered(qint32 messageID) {
    // Searches back from the newest row and marks only the first match. The model is marked even
    // without a view, so the row shows the note when it is configured later; an unknown ID changes
    // nothing.
    for (qsizetype row = m_cellInfomation.size() - 1; row >= 0; --row) {
        if (m_cellInfomation.at(row)->messageID == messageID) {
            m_cellInfomation.at(row)->notDelivered = true;
            if (isViewLoaded()) {
                m_tableView->reloadRowsAtIndexPathsWithRowAnimation(
                    {IndexPath::indexPathForRowInSection(int(row), 0)},
                    platform::TableViewRowAnimation::None);
            }
            return;
        }
    }
}

void ChatViewController::disconnected() {
    // Hides any loading or upload indicator before the alert appears.
    activity().hide();
    showAlert(QStringLiteral("Connection disconnected."));
}

void ChatViewController::updateCellWithPicInfo() {
    if (isViewLoaded()) {
        // Nothing in the notice is used, so every visible row is reconfigured, not just the one
        // whose icon finished.
        m_tableView->reloadData();
    }
}

void ChatViewController::showAlert(const QString& key) {
    // Shows the key's localized text as the message, with no title and an OK button.
    auto* alert = new platform::AlertView(QString(), localizedString(key), nullptr,
                                          localizedString(QStringLiteral("OK")), {});
    alert->show();
}

void ChatViewController::sendImage() {
    if (!peerIsOnline()) {
        showAlert(QStringLiteral("user_is_offline_detail"));
        return;
    }
    // The returned picker is kept so that close() can dismiss it.
    m_picker = D2DAlbumPicker::present(this, this, [this] { close(); });
}

void ChatViewController::close() {
    if (m_picker) {
        m_picker->dismissModalViewControllerAnimated(true);
    }
}

void ChatViewController::photoSelected(const std::shared_ptr<AlbumPhotoDO>& photo) {
    // Dismisses the picker first, even when the photo is null or there is no manager.
    close();
    if (!photo || !manager()) {
        return;
    }
    activity().displayActivity(localizedString(QStringLiteral("Uploading...")));
    auto message = D2DMessageInfoDO::init();
    message->setDelegate(this);
    message->setMessageType(kMessageTypePicture);
    auto picture = D2DPicInfoDO::init();
    // The picture points at a local URI that the manager builds from the album photo's ID.
    picture->setPicUrl(manager()->generateLocalPicURI(photo->pID()));
    message->addPic(picture);
    if (!manager()->requestSendMessageTo(message, dService())) {
        activity().hide();
        showAlert(QStringLiteral("Transfer failed"));
        return;  // neither stored nor sent: no bubble stands for it
    }
    // The bubble is added only after the manager accepts the send request.
    addMessage(message);
}

int ChatViewController::uploadPercent(qint64 bytes, qint64 total) {
    // For example, 512 of 2048 bytes gives 25; a zero or negative value gives 0, and bytes at or
    // past the total give 100.
    if (total <= 0 || bytes <= 0) {
        return 0;
    }
    if (bytes >= total) {
        return 100;
    }
    // bytes < total here, so bytes * 100 stays far from overflowing for any real file.
    return int(bytes * 100 / total);
}

void ChatViewController::picUploadByteWithTotalFromMessageFromPicInfo(qint64 bytes, qint64 total,
                                                                      const Message&,
                                                                      const Picture&) {
    // Each progress callback replaces the indicator's text with the percentage, such as "25%".
    activity().displayActivity(QStringLiteral("%1%").arg(uploadPercent(bytes, total)));
}

void ChatViewController::picUploadFinishedFromMessage(const Picture&, const Message&) {
    activity().hide();
}

void ChatViewController::picUploadFailedFromMessageWithError(const Picture&, const Message& message,
                                                             const QString& error) {
    activity().hide();
    // It may fail before its bubble was added.
    addMessage(message);
    if (message) {
        // After addMessage, the message is the newest matching row, so the backwards search in
        // messageNotDelivered marks that row.
        messageNotDelivered(message->MessageID());
    }
    platform::log(QStringLiteral("Error: %1").arg(error));
    showAlert(QStringLiteral("Transfer failed"));
}

void ChatViewController::bubbleCellViewDidTouchPhotosFromSelf(
    BubbleCellView*, const QList<std::shared_ptr<D2DPicInfoDO>>& photos, bool fromSelf) {
    auto* preview = new D2DPhotosConfirmViewController;
    preview->setBFromSelf(fromSelf);
    preview->setPhotos(photos);
    // The preview is kept in m_photoConfirmViewController; without a navigation controller it is
    // only parented to this chat and not pushed.
    m_photoConfirmViewController = preview;
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->pushViewControllerAnimated(preview, true);
    } else {
        preview->setParent(this);
    }
}

int ChatViewController::tableViewNumberOfRowsInSection(platform::TableView*, int) {
    return int(m_cellInfomation.size());
}

std::optional<qreal> ChatViewController::tableViewHeightForRowAtIndexPath(
    platform::TableView*, const IndexPath& indexPath) {
    // A row outside the model gets no height.
    if (indexPath.row < 0 || indexPath.row >= m_cellInfomation.size()) {
        return std::nullopt;
    }
    // The template view fills the model's layout the first time it is asked; 10 points are added
    // between rows, so an 80-point bubble makes a 90-point row.
    return m_templateView->heightOfCellForCellInfo(*m_cellInfomation.at(indexPath.row)) + kRowGap;
}

platform::TableViewCell* ChatViewController::tableViewCellForRowAtIndexPath(
    platform::TableView* tableView, const IndexPath& indexPath) {
    platform::TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        // A new cell gets one BubbleCellView under kBubbleTag; reused cells find it by that tag
        // and are only reconfigured.
        cell = new platform::TableViewCell(platform::TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        auto* bubble = new BubbleCellView(QRectF(0, 0, kScreenWidth, 44), cell);
        bubble->setTag(kBubbleTag);
        bubble->setDelegate(this);
        cell->contentView()->addSubview(bubble);
    }
    if (auto* bubble = qobject_cast<BubbleCellView*>(cell->contentView()->viewWithTag(kBubbleTag));
        bubble && indexPath.row >= 0 && indexPath.row < m_cellInfomation.size()) {
        bubble->configureCellViewWithCellInfo(m_cellInfomation.at(indexPath.row));
    }
    return cell;
}

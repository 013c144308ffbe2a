// The view of one chat row: a stretched speech bubble holding the message text or the message's
// first picture, and the sender's avatar beside it (the user's own messages on the right). It
// computes a row model's layout once (fillInfo), measures row heights, and shows a model; picture
// icons load on the view's own queue and come back to the main thread. A view is reused for
// other rows, so an icon that arrives for a message the view no longer shows is dropped.
// Main thread only.
#pragma once

#include <QList>
#include <QPointer>

#include <memory>

#include "d2d/chat/CellInfo.h"
#include "d2d/chat/RenderOperation.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/View.h"

class BubbleCellView;
class QThreadPool;

namespace platform {
class ImageView;
class Label;
}  // namespace platform

class BubbleCellViewDelegate {
public:
    virtual ~BubbleCellViewDelegate() = default;
    // A shown picture was tapped: the row's pictures and whether they are the user's own.
    virtual void bubbleCellViewDidTouchPhotosFromSelf(
        BubbleCellView* view, const QList<std::shared_ptr<D2DPicInfoDO>>& photos, bool fromSelf) {}
};

class BubbleCellView : public platform::View, public RenderOperationDelegate {
    Q_OBJECT
public:
    static constexpr qreal kPictureSide = 60;

    explicit BubbleCellView(const QRectF& frame, QObject* parent = nullptr);
    ~BubbleCellView() override;

    QRectF containerFrame() const { return m_containerFrame; }
    void setContainerFrame(const QRectF& frame) { m_containerFrame = frame; }
    BubbleCellViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(BubbleCellViewDelegate* delegate) { m_delegate.reset(delegate); }

    void fillInfo(CellInfo& info) const;
    // The height of the model's bubble view (its layout computed first when needed).
    qreal heightOfCellForCellInfo(CellInfo& info) const;
    void configureCellViewWithCellInfo(const std::shared_ptr<CellInfo>& info);

    // Main thread: puts a loaded icon into the picture view at `position`, unless the view shows
    // another message by now or there is no such picture view.
    void showGeneratedImage(qint32 messageID, int position, const QImage& image);
    void imageViewDidTouch();

    void renderOperationDidFinishWithImage(RenderOperation* operation, qint32 messageID,
                                           int position, const QImage& image) override;

    const std::shared_ptr<CellInfo>& cellInfo() const { return m_cellInfo; }
    platform::View* bubbleImageView() const { return m_bubbleImageView; }
    platform::Label* textLabel() const { return m_textLabel; }
    const QList<platform::ImageView*>& imageViews() const { return m_imageViews; }
    platform::ImageView* avatarImageView() const { return m_avatarImageView; }
    // "not delivered" beside an own bubble the peer did not take; hidden otherwise.
    platform::Label* statusLabel() const { return m_statusLabel; }
    // The icon queue; none before the first picture row was shown.
    QThreadPool* renderOperations() const { return m_renderOperations; }

private:
    QRectF m_containerFrame;
    platform::View* m_bubbleImageView = nullptr;
    platform::Label* m_textLabel = nullptr;
    std::shared_ptr<CellInfo> m_cellInfo;
    QList<platform::ImageView*> m_imageViews;
    platform::ImageView* m_avatarImageView = nullptr;
    platform::Label* m_statusLabel = nullptr;
    QThreadPool* m_renderOperations = nullptr;
    platform::DelegatePointer<BubbleCellViewDelegate> m_delegate;
};

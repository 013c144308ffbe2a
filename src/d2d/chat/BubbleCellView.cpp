/*
 * Builds and fills one chat row from a CellInfo model. The row has a stretched bubble image, one
 * picture square or a wrapping text label inside it, an avatar, and a status note that starts
 * hidden. The layout comes from BubbleCellLayout::fillInfo at the container's width and is cached
 * in the model through its configured flag, so a model is measured only once. A picture row shows
 * placeholder art and queues a RenderOperation on the view's own thread pool. The finished icon
 * comes back through a queued call and is kept only if the view still shows the same message ID;
 * from then on a tap reports the row's pictures to the delegate.
 */
#include "d2d/chat/BubbleCellView.h"

#include <QPainter>
#include <QThreadPool>

#include "d2d/chat/BubbleCellLayout.h"
#include "d2d/chat/D2DChatArt.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using platform::ImageView;
using platform::Label;
using platform::View;

namespace {

constexpr int kBubbleLeftCap = 21;
constexpr int kBubbleTopCap = 14;
// The "not delivered" note left of an own bubble, bottom-aligned.
constexpr qreal kStatusFontSize = 10;
constexpr qreal kStatusWidth = 80;
constexpr qreal kStatusHeight = 14;
constexpr qreal kStatusGap = 4;

// The bubble picture, stretched with its corners kept.
class BubbleImageView : public View {
public:
    using View::View;
    void setImage(const platform::StretchableImage& image) {
        m_image = image;
        update();
    }
    const platform::StretchableImage& image() const { return m_image; }
    void drawRect(QPainter& painter, const QRectF&) override {
        platform::drawStretchable(painter, bounds(), m_image);
    }

private:
    platform::StretchableImage m_image;
};

// A picture square that answers a tap once its icon has arrived.
class PictureView : public ImageView {
public:
    PictureView(const QRectF& frame, QObject* parent) : ImageView(frame, parent) {}
    void setTapAction(std::function<void()> action) { m_tapAction = std::move(action); }
    // Until an icon arrives there is no action, and touches go to ImageView as usual; once an
    // action is set, the tap is used and not passed on.
    void touchesEnded(const platform::TouchList& touches) override {
        if (m_tapAction) {
            m_tapAction();
            return;
        }
        ImageView::touchesEnded(touches);
    }
    void drawRect(QPainter& painter, const QRectF& rect) override {
        ImageView::drawRect(painter, rect);
        painter.setPen(QPen(Qt::gray, 1));
        painter.drawRect(bounds().adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    std::function<void()> m_tapAction;
};

// Picks one of three avatar pictures: an empty gender or "0" gets the first, "1" the second, and
// any other value the third.
QImage avatarFor(const QString& gender) {
    if (gender.isEmpty() || gender == QLatin1String("0")) {
        return d2dChatArt("D2D/dh_man");
    }
    return gender == QLatin1String("1") ? d2dChatArt("D2D/dh_women") : d2dChatArt("D2D/wh");
}

}  // namespace

BubbleCellView::BubbleCellView(const QRectF& frame, QObject* parent)
    : View(frame, parent), m_containerFrame(frame) {
    setBackgroundColor(QColor());
    setUserInteractionEnabled(true);
    m_bubbleImageView = new BubbleImageView(QRectF(), this);
    addSubview(m_bubbleImageView);
    // Only this one picture view is ever made, so a picture row shows just its first picture; the
    // frame is replaced for each row.
    auto* picture = new PictureView(QRectF(0, 0, kPictureSide, kPictureSide), this);
    picture->setBackgroundColor(QColor(Qt::lightGray));
    picture->setHidden(true);
    picture->setUserInteractionEnabled(true);
    addSubview(picture);
    m_imageViews.append(picture);
    m_textLabel = new Label(QRectF(), this);
    m_textLabel->setBackgroundColor(QColor());
    m_textLabel->setFont(BubbleCellLayout::labelFont());
    // Unlimited lines and character wrapping match the way fillInfo measures the text, so the text
    // fits the labelFrame computed for it.
    m_textLabel->setNumberOfLines(0);
    m_textLabel->setLineBreakMode(platform::LineBreakMode::CharacterWrap);
    addSubview(m_textLabel);
    m_avatarImageView = new ImageView(
        QRectF(0, 0, BubbleCellLayout::kAvatarSide, BubbleCellLayout::kAvatarSide), this);
    addSubview(m_avatarImageView);
    m_statusLabel = new Label(QRectF(), this);
    m_statusLabel->setBackgroundColor(QColor());
    m_statusLabel->setFont(platform::Font::systemFontOfSize(kStatusFontSize));
    m_statusLabel->setTextColor(QColor(0xb0, 0x20, 0x20));
    m_statusLabel->setTextAlignment(platform::TextAlignment::Right);
    m_statusLabel->setText(platform::localizedString(QStringLiteral("not delivered")));
    m_statusLabel->setHidden(true);
    addSubview(m_statusLabel);
}

BubbleCellView::~BubbleCellView() {
    // No icon may reach this view once it is going.
    if (m_renderOperations) {
        // clear() drops queued operations that have not started, and waitForDone() blocks until
        // running ones return, so none of them calls back into a destroyed view.
        m_renderOperations->clear();
        m_renderOperations->waitForDone();
    }
}

// Always lays out for phones (tablet false) and uses the width of m_containerFrame, not the view's
// current frame.
void BubbleCellView::fillInfo(CellInfo& info) const {
    BubbleCellLayout::fillInfo(info, m_containerFrame.width(), false,
                               &BubbleCellLayout::measureLabelText);
}

qreal BubbleCellView::heightOfCellForCellInfo(CellInfo& info) const {
    // fillInfo sets configured, so the table's repeated height queries measure the text only the
    // first time.
    if (!info.configured) {
        fillInfo(info);
    }
    return info.frame.height();
}

void BubbleCellView::configureCellViewWithCellInfo(const std::shared_ptr<CellInfo>& info) {
    if (!info) {
        return;
    }
    if (!info->configured) {
        fillInfo(*info);
    }
    if (info->numberOfImagesToReceive > 0) {
        for (int i = 0; i < m_imageViews.size(); ++i) {
            auto* picture = static_cast<PictureView*>(m_imageViews.at(i));
            picture->setHidden(false);
            // A reused view may still hold the previous row's tap; clearing it means a tap cannot
            // open the old message's photos before the new icon arrives.
            picture->setTapAction({});
            if (i < info->imageFrames.size()) {
                picture->setFrame(info->imageFrames.at(i));
                picture->setImage(d2dChatArt("D2D/dt"));
            } else {
                picture->setFrame(QRectF());
            }
        }
        m_textLabel->setHidden(true);
        if (!m_renderOperations) {
            m_renderOperations = new QThreadPool(this);
        }
        // Each time a picture row is configured, another load is queued; results for a message the
        // view no longer shows are dropped in showGeneratedImage.
        m_renderOperations->start(new RenderOperation(*info, this));
    } else {
        for (ImageView* picture : m_imageViews) {
            picture->setHidden(true);
        }
        m_textLabel->setFrame(info->labelFrame);
        m_textLabel->setText(info->text);
        m_textLabel->setHidden(false);
    }
    // Kept for the message-ID check in showGeneratedImage and for the photos handed over on a tap.
    m_cellInfo = info;
    auto* bubble = static_cast<BubbleImageView*>(m_bubbleImageView);
    bubble->setImage(
        platform::StretchableImage(info->fromSelf ? d2dChatArt("D2D/lhdh") : d2dChatArt("D2D/hdh"),
                                   kBubbleLeftCap, kBubbleTopCap));
    bubble->setFrame(info->bubbleFrame);
    m_avatarImageView->setImage(avatarFor(info->gender));
    m_avatarImageView->setFrame(info->avatarFrame);
    m_statusLabel->setHidden(!info->notDelivered);
    // Placed left of this view's origin (x = -84), with its bottom at the bubble's height; for
    // example, a 50-point-high bubble puts it at y = 36. The frame is set for every row, but the
    // label is visible only when notDelivered is set.
    m_statusLabel->setFrame(QRectF(-kStatusWidth - kStatusGap,
                                   info->bubbleFrame.height() - kStatusHeight, kStatusWidth,
                                   kStatusHeight));
    setFrame(info->frame);
}

void BubbleCellView::renderOperationDidFinishWithImage(RenderOperation*, qint32 messageID,
                                                       int position, const QImage& image) {
    // Called on the pool's thread. The queued call runs showGeneratedImage on this view's thread,
    // and Qt drops it if the view is destroyed first; the image is captured by value.
    QMetaObject::invokeMethod(
        this,
        [this, messageID, position, image] { showGeneratedImage(messageID, position, image); },
        Qt::QueuedConnection);
}

void BubbleCellView::showGeneratedImage(qint32 messageID, int position, const QImage& image) {
    if (!m_cellInfo || m_cellInfo->messageID != messageID || position < 0 ||
        position >= m_imageViews.size()) {
        return;
    }
    auto* picture = static_cast<PictureView*>(m_imageViews.at(position));
    picture->setImage(image);
    // The tap is enabled only now, so a row never opens its photos while the placeholder is
    // showing.
    picture->setTapAction([this] { imageViewDidTouch(); });
}

void BubbleCellView::imageViewDidTouch() {
    if (m_delegate && m_cellInfo) {
        m_delegate->bubbleCellViewDidTouchPhotosFromSelf(this, m_cellInfo->receivedImageInfoArray,
                                                         m_cellInfo->fromSelf);
    }
}

/*
 * Lays out a chat cell as either a grid of received pictures or a text bubble, then places the
 * cell and its avatar by sender side. fillInfo picks the branch from the picture count, and the
 * text branch sizes its label through the measure it is given, usually measureLabelText.
 */
#include "d2d/chat/BubbleCellLayout.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "platform/ui/Font.h"

namespace {

constexpr qreal kCell = 60;  // a picture square with its gap
constexpr qreal kPictureSide = 59;
constexpr qreal kPictureStep = 61;
constexpr qreal kTextMaxHeight = 1000;

void layOutPictures(CellInfo& info, bool tablet) {
    const int n = info.numberOfImagesToReceive;
    const int columns = tablet ? BubbleCellLayout::kTabletColumns : BubbleCellLayout::kPhoneColumns;
    // Rows round up: 5 pictures over 3 columns give 1 + 1 = 2 rows.
    const int rows = n / columns + (n % columns != 0 ? 1 : 0);
    // Own messages start the grid at 8, others at 15, leaving room for the bubble's tail.
    const qreal x = info.fromSelf ? 8 : 15;
    info.imageFrame = QRectF(x, 7, std::min(n, columns) * kCell, rows * kCell);
    info.bubbleFrame = QRectF(0, 0, info.imageFrame.width() + 23, info.imageFrame.height() + 16);
    info.labelFrame = QRectF();
    info.imageFrames.clear();
    for (int i = 0; i < n; ++i) {
        info.imageFrames.append(QRectF(x + (i % columns) * kPictureStep,
                                       (i / columns) * kPictureStep + 8, kPictureSide,
                                       kPictureSide));
    }
}

void layOutText(CellInfo& info, qreal containerWidth,
                const BubbleCellLayout::TextMeasure& measure) {
    // The label may wrap within 2.1/3 of the container: 320 wide gives 224.
    const QSizeF text = measure(info.text, containerWidth * 2.1 / 3, kTextMaxHeight);
    const qreal x = info.fromSelf ? 10 : 20;
    info.labelFrame = QRectF(x, 0, text.width() + 10, text.height() + 10);
    info.bubbleFrame = QRectF(0, 0, info.labelFrame.width() + 20, info.labelFrame.height() + 5);
    info.imageFrames.clear();
}

}  // namespace

void BubbleCellLayout::fillInfo(CellInfo& info, qreal containerWidth, bool tablet,
                                const TextMeasure& measure) {
    // A count of zero or below lays out text.
    if (info.numberOfImagesToReceive > 0) {
        layOutPictures(info, tablet);
    } else {
        layOutText(info, containerWidth, measure);
    }
    const qreal bubbleWidth = info.bubbleFrame.width();
    const qreal bubbleHeight = info.bubbleFrame.height();
    if (info.fromSelf) {
        // Own bubbles sit against the right edge, leaving room for the avatar. The avatar then
        // starts at the bubble's right edge, bottom-aligned.
        info.frame =
            QRectF(containerWidth - bubbleWidth - kAvatarSide, 10, kBubbleViewWidth, bubbleHeight);
        info.avatarFrame =
            QRectF(bubbleWidth, bubbleHeight - kAvatarSide, kAvatarSide, kAvatarSide);
    } else {
        info.frame = QRectF(kAvatarSide, 10, kBubbleViewWidth, bubbleHeight);
        // A negative x puts the avatar left of the frame, which starts after it.
        info.avatarFrame =
            QRectF(-kAvatarSide, bubbleHeight - kAvatarSide, kAvatarSide, kAvatarSide);
    }
    info.configured = true;
}

QFont BubbleCellLayout::labelFont() {
    return platform::Font::systemFontOfSize(12);
}

QSizeF BubbleCellLayout::measureLabelText(const QString& text, qreal width, qreal maxHeight) {
    const QFontMetricsF metrics(labelFont());
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, width, maxHeight), Qt::TextWrapAnywhere, text);
    // Both sides round up, and height never exceeds maxHeight. So 14.2 by 40.5 becomes 15 by 41.
    return QSizeF(std::ceil(bounds.width()), std::ceil(std::min(bounds.height(), maxHeight)));
}

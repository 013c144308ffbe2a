// Where a chat bubble's parts go: a grid of 60-point picture squares (three columns on phones,
// six on tablets) or a text label about two thirds of the row wide, the bubble around it, the
// user's own bubbles on the right with the avatar after them, the peer's on the left with the
// avatar before. A pure function of the model, the row width and the text's measured size, so
// it runs without a view. Any thread.
#pragma once

#include <QFont>
#include <QSizeF>

#include <functional>

#include "d2d/chat/CellInfo.h"

class BubbleCellLayout {
public:
    static constexpr qreal kBubbleViewWidth = 265;
    static constexpr qreal kAvatarSide = 25;
    static constexpr qreal kRowSpacing = 10;
    static constexpr int kPhoneColumns = 3;
    static constexpr int kTabletColumns = 6;

    // The size of a text wrapped (anywhere, not only at spaces) to a width, at most `maxHeight`.
    using TextMeasure = std::function<QSizeF(const QString& text, qreal width, qreal maxHeight)>;

    // Computes the model's layout fields for a row `containerWidth` wide and sets `configured`.
    static void fillInfo(CellInfo& info, qreal containerWidth, bool tablet,
                         const TextMeasure& measure);
    // The bubble label's font: the system font at 12 points.
    static QFont labelFont();
    // Measures with labelFont().
    static QSizeF measureLabelText(const QString& text, qreal width, qreal maxHeight);
};

/*
 * Lays out one grid row as four hidden buttons, each slot kept as a path plus a state, and gives
 * each slot a background for its state. setSlot records the path and state of a slot. The slot's
 * tap handler reads them only when the tap comes, so a reused cell sends taps for its current
 * picture, and only while that slot shows a loaded thumbnail. The two placeholder tiles are drawn
 * at most once each and shared by every cell.
 */
#include "platform/services/PhotoLibraryGridCell.h"

#include <QPainter>

#include "platform/ui/Button.h"

namespace platform {
namespace {

constexpr qreal kSide = 75;
constexpr qreal kTop = 2;
constexpr qreal kFirstX = 4;
// Each step is the 75-point side plus a 4-point gap: slot i sits at x = 4 + 79 * i, so slot 3 is
// at 241.
constexpr qreal kStep = 79;

// Tiles drawn once: grey while a thumbnail loads, crossed for a picture that cannot be shown.
QImage tile(bool crossed) {
    // 150 pixels at a device pixel ratio of 2 make a tile of 75 points, the same as kSide.
    QImage image(150, 150, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor(0xd8, 0xd8, 0xdc));
    if (crossed) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x9a, 0x9a, 0xa2), 2));
        painter.drawRect(QRectF(0.5, 0.5, kSide - 1, kSide - 1));
        // The cross runs from 26 to 49 on both axes, so it is centred on 37.5, half of kSide.
        painter.drawLine(QPointF(26, 26), QPointF(49, 49));
        painter.drawLine(QPointF(49, 26), QPointF(26, 49));
    }
    return image;
}

const QImage& loadingTile() {
    // A function-local static is built on the first call only, so the tile is painted once for all
    // cells.
    static const QImage image = tile(false);
    return image;
}

const QImage& refusedTile() {
    static const QImage image = tile(true);
    return image;
}

}  // namespace

PhotoLibraryGridCell::PhotoLibraryGridCell(std::function<void(const QString&)> tapped,
                                           QObject* parent)
    : TableViewCell(TableViewCellStyle::Default, kReuseIdentifier, parent),
      m_tapped(std::move(tapped)) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    for (int i = 0; i < kSlots; ++i) {
        auto* button = new Button(QRectF(kFirstX + i * kStep, kTop, kSide, kSide));
        button->setTag(i);
        button->setHidden(true);
        // The handler reads m_states and m_paths when the tap comes, not when the button is made,
        // so it follows whatever setSlot stored last.
        button->addTarget(
            this,
            [this, i] {
                if (m_states[i] == SlotState::Shown && m_tapped) {
                    m_tapped(m_paths[i]);
                }
            },
            ControlEvent::TouchUpInside);
        contentView()->addSubview(button);
        m_buttons[i] = button;
    }
}

void PhotoLibraryGridCell::setSlot(int index, const QString& path, SlotState state,
                                   const QImage& thumbnail) {
    // An index outside 0 to 3 changes nothing.
    if (index < 0 || index >= kSlots) {
        return;
    }
    m_paths[index] = path;
    m_states[index] = state;
    Button* button = m_buttons[index];
    button->setHidden(state == SlotState::Empty);
    button->setEnabled(state == SlotState::Shown);
    // Loading and Refused buttons are disabled, and this keeps their tiles drawn as they are
    // rather than adjusted.
    button->setAdjustsImageWhenDisabled(false);
    QImage image;
    switch (state) {
        case SlotState::Empty:
            break;
        case SlotState::Loading:
            image = loadingTile();
            break;
        case SlotState::Refused:
            image = refusedTile();
            break;
        case SlotState::Shown:
            image = thumbnail;
            break;
    }
    // Empty sets a null image, which clears what a reused cell showed before.
    button->setBackgroundImageForState(StretchableImage(image), ControlState::Normal);
}

}  // namespace platform

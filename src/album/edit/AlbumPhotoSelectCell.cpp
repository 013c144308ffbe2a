/*
 * Builds one grid row of four buttons in the cell's content view, all hidden at first. The
 * controller fills them through setImageAt, which shows a button only when it gets a picture. A
 * tap turns the cell's tag (its row) and the button's tag into one photo number for the delegate.
 */
#include "album/edit/AlbumPhotoSelectCell.h"

#include "platform/ui/Button.h"

using namespace platform;

namespace {

// Left edges step by 79 points, a 75-point button plus a 4-point gap, starting 4 points in.
constexpr QRectF kButtonFrames[AlbumPhotoSelectCell::kButtons] = {
    {4, 2, 75, 75},
    {83, 2, 75, 75},
    {162, 2, 75, 75},
    {241, 2, 75, 75},
};

}  // namespace

AlbumPhotoSelectCell::AlbumPhotoSelectCell(QObject* parent)
    : TableViewCell(TableViewCellStyle::Default, kReuseIdentifier, parent) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    for (int i = 0; i < kButtons; ++i) {
        auto* button = new Button(kButtonFrames[i]);
        button->setTag(i);
        button->setHidden(true);
        button->addTarget(
            this, [this, button] { buttonClicked(button); }, ControlEvent::TouchUpInside);
        contentView()->addSubview(button);
        m_buttons[i] = button;
    }
}

void AlbumPhotoSelectCell::setImageAt(int index, const QImage& image) {
    if (index < 0 || index >= kButtons) {
        return;
    }
    Button* button = m_buttons[index];
    button->setBackgroundImageForState(StretchableImage(image), ControlState::Normal);
    button->setHidden(image.isNull());
}

void AlbumPhotoSelectCell::buttonClicked(Button* sender) {
    if (AlbumPhotoSelectDelegate* delegate = m_delegate.get(); delegate && sender) {
        // Row 2, button 3 gives 4 x 2 + 3 = 11; a missing delegate or sender sends nothing.
        delegate->imageSelectedAt(kButtons * tag() + sender->tag());
    }
}

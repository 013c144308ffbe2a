// AlbumButtonCell: the photo menu row (105 points high) under the row of the photo whose menu is
// open: seven titled buttons (0 Edit, 1 Info, 2 Clone, 3 Delete, 4 Export, 5 Preview, 6 Share)
// on a background or a frame whose arrow points at the photo's column. A pressed button's tag
// goes to the delegate's menuButtonClicked. While shown the row holds the keys (a key layer);
// Escape asks the delegate to close it (menuCancelled). Main thread only.
#pragma once

#include <QList>

#include "album/browser/AlbumViewDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace platform {
class Button;
class ImageView;
}  // namespace platform

class AlbumButtonCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 105;
    static constexpr int kButtonCount = 7;

    explicit AlbumButtonCell(QObject* parent = nullptr);

    // The localisation key of a button's title; empty for any other tag.
    static QString buttonTitle(int tag);

    AlbumViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlbumViewDelegate* delegate) { m_delegate.reset(delegate); }
    void setBGImage(const QImage& image);
    // A frame also shows the arrow; none hides it.
    void setFrameImage(const QImage& image);
    // The arrow's x: 145 for column 1, 245 for column 2, 40 for any other value.
    void setArrowPos(int column);
    void buttonClicked(int tag);

    platform::ImageView* arrowImageView() const { return m_arrowImageView; }
    platform::Button* buttonWithTag(int tag) const { return m_buttons.value(tag); }

private:
    platform::ImageView* m_bgImageView = nullptr;
    platform::ImageView* m_frameImageView = nullptr;
    platform::ImageView* m_arrowImageView = nullptr;
    QList<platform::Button*> m_buttons;
    platform::DelegatePointer<AlbumViewDelegate> m_delegate;
};

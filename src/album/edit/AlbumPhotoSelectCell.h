// AlbumPhotoSelectCell: one row of the album picker's photo grid, four thumbnail buttons of 75 x 75
// points tagged 0 to 3. A button without a picture is hidden; a tapped one sends the delegate
// the photo number 4 x the row's tag + the button's tag.
#pragma once

#include <QImage>

#include <array>

#include "album/edit/AlbumPhotoSelectDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/TableView.h"

namespace platform {
class Button;
}

class AlbumPhotoSelectCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kButtons = 4;
    static constexpr QLatin1String kReuseIdentifier{"AlbumPhotoSelectCell"};

    explicit AlbumPhotoSelectCell(QObject* parent = nullptr);

    AlbumPhotoSelectDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlbumPhotoSelectDelegate* delegate) { m_delegate.reset(delegate); }

    // The button's background picture; a null picture hides the button.
    void setImageAt(int index, const QImage& image);
    void setImage_1(const QImage& image) { setImageAt(0, image); }
    void setImage_2(const QImage& image) { setImageAt(1, image); }
    void setImage_3(const QImage& image) { setImageAt(2, image); }
    void setImage_4(const QImage& image) { setImageAt(3, image); }
    platform::Button* buttonAt(int index) const { return m_buttons.at(index); }

    void buttonClicked(platform::Button* sender);

private:
    platform::DelegatePointer<AlbumPhotoSelectDelegate> m_delegate;
    std::array<platform::Button*, kButtons> m_buttons{};
};

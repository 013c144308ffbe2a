// AlbumHomeGridStyleButtonItemView: one tile of the home screen. A tappable frame over a picture
// cut to the frame's window by a mask, a title below, a photo-count badge at the frame's corner,
// and three pictures used only by the promotional tile. A tap reports the tile's item number to
// its delegate.
#pragma once

#include <QImage>

#include "album/home/AlbumItemButton.h"

namespace platform {
class Button;
class ImageView;
class Label;
}  // namespace platform

class AlbumHomeGridStyleButtonItemView : public AlbumItemButton {
    Q_OBJECT
public:
    // The tile's own size; pages place tiles by their top-left corner.
    static constexpr qreal kTileWidth = 100;
    static constexpr qreal kTileHeight = 130;
    // Counts above this show as "99+".
    static constexpr int kMaxShownCount = 99;

    explicit AlbumHomeGridStyleButtonItemView(QObject* parent = nullptr);

    // Outlets, made with the tile.
    platform::Button* frameButton();
    platform::ImageView* photoImageView();
    platform::ImageView* frameImageView();
    platform::ImageView* lockerImageView();
    platform::Label* titleLabel();
    platform::Label* countLabel();
    platform::ImageView* countFrameImageView();
    platform::ImageView* quivraLogo();
    platform::ImageView* quivraFrame();
    platform::ImageView* quivraText();

    // Frame style 0 to 5. The frame art is the frame button's image (normal and highlighted).
    int frameIndex() const { return m_frameIndex; }
    void setFrameIndex(int frameIndex) { m_frameIndex = frameIndex; }

    QString name() const override;
    void setName(const QString& name) override;
    // Always 0: the badge keeps only the text.
    int count() const override { return 0; }
    // "%d", or "99+" above 99.
    void setCount(int count) override;
    // The picture as given; the picture view shows it cut by the mask.
    QImage photoImage() const override { return m_photoImage; }
    void setPhotoImage(const QImage& image) override;
    // True hides the count and its badge, false shows them.
    void setAddIcon(bool addIcon) override;
    // Cuts the picture to the opaque part of `mask` stretched over the picture view; a null mask
    // shows the picture whole.
    void setMastImage(const QImage& mask);
    QImage mastImage() const { return m_maskImage; }
    // The frame button's action.
    void buttonClicked();

protected:
    void loadView() override;

private:
    void showMaskedPhoto();

    platform::Button* m_frameButton = nullptr;
    platform::ImageView* m_photoImageView = nullptr;
    platform::ImageView* m_frameImageView = nullptr;
    platform::ImageView* m_lockerImageView = nullptr;
    platform::Label* m_titleLabel = nullptr;
    platform::Label* m_countLabel = nullptr;
    platform::ImageView* m_countFrameImageView = nullptr;
    platform::ImageView* m_quivraLogo = nullptr;
    platform::ImageView* m_quivraFrame = nullptr;
    platform::ImageView* m_quivraText = nullptr;
    QImage m_photoImage;
    QImage m_maskImage;
    int m_frameIndex = 0;
};

// FacImageView: the photo view every tool screen shows. The picture itself sits in an inner view
// (`subImageView`) that fills this one; three strips outside the right and bottom edges and the
// corner between them draw a soft drop shadow ("right_shadow.png", "bottom_shadow.png",
// "coner_shadow.png" from the package's common art).
//
// Tools zoom the photo by growing this view far beyond the window, so on every frame change the
// strips are laid out again: each starts where the window starts (when the view begins outside
// it) and is never longer than the window (320 wide, 480 high). Main thread only.
#pragma once

#include <QImage>
#include <QPointer>

#include "platform/ui/ImageView.h"

class FacImageView : public platform::ImageView {
    Q_OBJECT
public:
    static constexpr qreal kShadowWidth = 14;

    explicit FacImageView(const QRectF& frame, QObject* parent = nullptr);

    // The picture of the inner view (this view itself shows none).
    QImage image() const;
    void setImage(const QImage& image);

    platform::ImageView* subImageView() const { return m_subImageView; }
    platform::ImageView* rightShadowImageView() const { return m_rightShadowImageView; }
    platform::ImageView* bottomShadowImageView() const { return m_bottomShadowImageView; }
    platform::ImageView* cornerShadowImageView() const { return m_cornerShadowImageView; }

private:
    void layoutShadows();

    QPointer<platform::ImageView> m_subImageView;
    QPointer<platform::ImageView> m_rightShadowImageView;
    QPointer<platform::ImageView> m_bottomShadowImageView;
    QPointer<platform::ImageView> m_cornerShadowImageView;
};

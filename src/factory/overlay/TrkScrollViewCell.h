// TrkScrollViewCell: a cell of the recycling strip with a back and a front picture. Each image
// view is made and added on first use, so the one asked for first lies underneath.
#pragma once

#include <QPointer>

#include "platform/ui/ImageView.h"

class TrkScrollViewCell : public platform::View {
    Q_OBJECT
public:
    using View::View;

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    platform::ImageView* backImageView();
    platform::ImageView* frontImageView();

private:
    platform::ImageView* made(QPointer<platform::ImageView>& slot);

    int m_index = 0;
    QPointer<platform::ImageView> m_backImageView;
    QPointer<platform::ImageView> m_frontImageView;
};

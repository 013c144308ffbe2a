// EffectThumbnailCell: one effect of the colour templates' pages: the effect's thumbnail, the
// cell's art over it as the button (its clear window shows the thumbnail) and the effect's name
// below, exactly as the catalogue writes it (effect names are not localised). A cell whose effect
// gave no picture is dimmed and its button turned off. Main thread only.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class EffectThumbnailCell : public platform::View {
    Q_OBJECT
public:
    static constexpr QSizeF kDefaultSize{82, 95};
    static constexpr int kThumbnailTag = 2;
    static constexpr int kButtonTagBase = 1000;

    // `art` is the cell picture (its size is the cell's); `index` is the name's place in its page.
    EffectThumbnailCell(const QString& name, int index, const QPointF& origin, const QImage& art,
                        QObject* parent = nullptr);

    platform::ImageView* thumbnailView() const { return m_thumbnail; }
    platform::Button* button() const { return m_button; }
    platform::Label* nameLabel() const { return m_nameLabel; }

    void setThumbnail(const QImage& thumbnail);
    // The effect has no picture: it can no longer be chosen.
    void markUnavailable();

private:
    QPointer<platform::ImageView> m_thumbnail;
    QPointer<platform::Button> m_button;
    QPointer<platform::Label> m_nameLabel;
};

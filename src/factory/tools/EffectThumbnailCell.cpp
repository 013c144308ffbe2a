/*
 * Builds one effect cell: a clipped thumbnail window, the cell art as a full-size button over it,
 * and the name label below. setThumbnail fills the window later, and markUnavailable dims the
 * cell.
 */
#include "factory/tools/EffectThumbnailCell.h"

#include "platform/ui/Font.h"

using namespace platform;

namespace {

constexpr QRectF kThumbnailFrame{3, 3, 76, 76};
constexpr QRectF kNameFrame{3, 77, 77, 15};
constexpr qreal kNameFontSize = 14;
constexpr qreal kUnavailableAlpha = 0.5;

}  // namespace

EffectThumbnailCell::EffectThumbnailCell(const QString& name, int index, const QPointF& origin,
                                         const QImage& art, QObject* parent)
    : View(QRectF(origin, art.isNull() ? kDefaultSize : art.deviceIndependentSize()), parent) {
    setBackgroundColor(Qt::transparent);
    m_thumbnail = new ImageView(kThumbnailFrame);
    m_thumbnail->setTag(kThumbnailTag);
    m_thumbnail->setClipsToBounds(true);
    // Aspect fill with clipping crops the thumbnail to the 76-point square window.
    m_thumbnail->setContentMode(ContentMode::ScaleAspectFill);
    addSubview(m_thumbnail);

    m_button = new Button(bounds());
    m_button->setBackgroundImageForState(art, ControlState::Normal);
    m_button->setShowsTouchWhenHighlighted(true);
    m_button->setBackgroundColor(Qt::transparent);
    // The tag carries the name's place: index 3 gives tag 1003, so subtracting kButtonTagBase gets
    // the index back from the button.
    m_button->setTag(kButtonTagBase + index);
    addSubview(m_button);

    m_nameLabel = new Label(kNameFrame);
    m_nameLabel->setTextAlignment(TextAlignment::Center);
    m_nameLabel->setTextColor(Qt::white);
    m_nameLabel->setFont(Font::systemFontOfSize(kNameFontSize));
    // Long names shrink their font to fit the 77-point width.
    m_nameLabel->setAdjustsFontSizeToFitWidth(true);
    m_nameLabel->setBackgroundColor(Qt::transparent);
    m_nameLabel->setUserInteractionEnabled(false);
    m_nameLabel->setText(name);
    addSubview(m_nameLabel);
}

void EffectThumbnailCell::setThumbnail(const QImage& thumbnail) {
    m_thumbnail->setImage(thumbnail);
}

void EffectThumbnailCell::markUnavailable() {
    m_button->setEnabled(false);
    setAlpha(kUnavailableAlpha);
}

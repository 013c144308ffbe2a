// Button: the phone framework's push button, custom or rounded-rect.
//
// Title, title colour, title shadow colour, image and background image are kept per control state;
// a state without its own value shows the Normal state's (see StateValues). The image sits left of
// the title; both are placed in the bounds less contentEdgeInsets by the content alignment, each
// shifted by its own edge insets. A custom button draws only its art; a rounded-rect button draws
// the white rounded body that turns blue while highlighted. A highlighted button darkens its image
// and background when the Highlighted state has none of its own (adjustsImageWhenHighlighted); a
// disabled one dims them likewise (adjustsImageWhenDisabled).
//
// Not reproduced: the other button types (info, contact add, detail disclosure), reversed
// title/image order, attributed titles.
#pragma once

#include <QImage>
#include <utility>

#include "platform/ui/Control.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/StateValues.h"

namespace platform {

class Label;
class ImageView;

enum class ButtonType { Custom, RoundedRect };

class Button : public Control {
    Q_OBJECT
public:
    explicit Button(const QRectF& frame = {}, QObject* parent = nullptr);
    explicit Button(ButtonType type, const QRectF& frame = {}, QObject* parent = nullptr);
    static Button* buttonWithType(ButtonType type, QObject* parent = nullptr);

    ButtonType buttonType() const { return m_type; }

    // Per-state content; a null title, invalid colour or null image clears the state's value.
    void setTitleForState(const QString& title, ControlStates state);
    QString titleForState(ControlStates state) const;
    void setTitleColorForState(const QColor& color, ControlStates state);
    QColor titleColorForState(ControlStates state) const;
    void setTitleShadowColorForState(const QColor& color, ControlStates state);
    QColor titleShadowColorForState(ControlStates state) const;
    void setImageForState(const QImage& image, ControlStates state);
    QImage imageForState(ControlStates state) const;
    void setBackgroundImageForState(const StretchableImage& image, ControlStates state);
    StretchableImage backgroundImageForState(ControlStates state) const;

    // Content for the present state.
    QString currentTitle() const { return titleForState(state()); }
    QColor currentTitleColor() const { return titleColorForState(state()); }
    QColor currentTitleShadowColor() const { return titleShadowColorForState(state()); }
    QImage currentImage() const { return imageForState(state()); }
    StretchableImage currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The title's font and shadow offset are set on this label.
    Label* titleLabel() const { return m_titleLabel; }
    ImageView* imageView() const { return m_imageView; }

    QMarginsF contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const QMarginsF& insets);
    QMarginsF titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const QMarginsF& insets);
    QMarginsF imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const QMarginsF& insets);

    bool showsTouchWhenHighlighted() const { return m_showsTouch; }
    void setShowsTouchWhenHighlighted(bool shows);
    bool adjustsImageWhenHighlighted() const { return m_adjustsWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool adjusts);
    bool adjustsImageWhenDisabled() const { return m_adjustsWhenDisabled; }
    void setAdjustsImageWhenDisabled(bool adjusts);

    // Where the image and title go in bounds coordinates for the present state.
    QRectF imageRectForContentRect(const QRectF& contentRect) const;
    QRectF titleRectForContentRect(const QRectF& contentRect) const;
    QRectF contentRectForBounds(const QRectF& bounds) const;

    QSizeF sizeThatFits(const QSizeF& size) const override;
    QString displayedText() const override { return currentTitle(); }
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

protected:
    void stateDidChange() override;

private:
    enum class Adjust { None, Darken, Dim };
    Adjust currentAdjust(bool stateHasOwnArt) const;
    QSizeF titleSize() const;
    // The image's and the title's rectangle when the pair is placed in `area`.
    std::pair<QRectF, QRectF> placePair(const QRectF& area) const;
    void refresh();
    void drawRoundedRect(QPainter& painter, const QRectF& rect) const;

    ButtonType m_type = ButtonType::Custom;
    StateValues<QString> m_titles;
    StateValues<QColor> m_titleColors;
    StateValues<QColor> m_titleShadowColors;
    StateValues<QImage> m_images;
    StateValues<StretchableImage> m_backgrounds;
    Label* m_titleLabel = nullptr;
    ImageView* m_imageView = nullptr;
    QMarginsF m_contentInsets;
    QMarginsF m_titleInsets;
    QMarginsF m_imageInsets;
    bool m_showsTouch = false;
    bool m_adjustsWhenHighlighted = true;
    bool m_adjustsWhenDisabled = true;
};

}  // namespace platform

/*
 * Implements the push button as a Control holding an ImageView and a Label as subviews, with each
 * per-state value kept in a StateValues map. Most setters store or clear a value and then call
 * refresh. refresh also runs on frame changes, title font changes, layout and state changes. It
 * copies the present state's title, colours and image into the subviews, darkens or dims the image
 * when needed, and frames both subviews through placePair. drawRect paints only the button's own
 * art: the background image or the rounded-rect body, then the touch glow.
 */
#include "platform/ui/Button.h"

#include <QPainter>
#include <QRadialGradient>

#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace platform {
namespace {

constexpr qreal kRoundedRectRadius = 9;
const QColor kRoundedRectTitle(50, 79, 133);

// The picture with black laid over its opaque parts (a pressed look).
QImage darkened(const QImage& image) {
    if (image.isNull()) {
        return image;
    }
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRect(QPoint(0, 0), result.size()), QColor(0, 0, 0, 110));
    return result;
}

// The picture faded (a disabled look).
QImage dimmed(const QImage& image) {
    if (image.isNull()) {
        return image;
    }
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(image.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setOpacity(0.45);
    painter.drawImage(QPointF(0, 0), image);
    return result;
}

// Fill aligns to the top here, because for Fill placePair passes the whole area's height, so the
// rect covers the area anyway.
qreal alignedY(ContentVerticalAlignment align, const QRectF& area, qreal height) {
    switch (align) {
        case ContentVerticalAlignment::Top:
        case ContentVerticalAlignment::Fill:
            return area.top();
        case ContentVerticalAlignment::Bottom:
            return area.bottom() - height;
        case ContentVerticalAlignment::Center:
            break;
    }
    return area.top() + (area.height() - height) / 2;
}

}  // namespace

Button::Button(const QRectF& frame, QObject* parent) : Button(ButtonType::Custom, frame, parent) {}

Button::Button(ButtonType type, const QRectF& frame, QObject* parent)
    : Control(frame, parent), m_type(type) {
    // The subviews are created before refresh runs at the end of the constructor, which fills and
    // frames them.
    m_imageView = new ImageView(QRectF(), this);
    addSubview(m_imageView);
    m_titleLabel = new Label(QRectF(), this);
    m_titleLabel->setBackgroundColor(QColor());
    m_titleLabel->setFont(Font::boldSystemFontOfSize(15));
    m_titleLabel->setLineBreakMode(LineBreakMode::MiddleTruncation);
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setShadowOffset(QPointF(0, 0));
    addSubview(m_titleLabel);
    // Rounded-rect buttons default to a dark title that turns white while highlighted; custom
    // buttons default to white. These go into the map directly, so refresh runs only once, below.
    if (type == ButtonType::RoundedRect) {
        m_titleColors.set(ControlState::Normal, kRoundedRectTitle);
        m_titleColors.set(ControlState::Highlighted, Qt::white);
    } else {
        m_titleColors.set(ControlState::Normal, Qt::white);
    }
    // Frame and title-font changes both alter the sizes that placePair works from, so each one
    // re-places the subviews.
    connect(this, &View::frameChanged, this, &Button::refresh);
    connect(m_titleLabel, &Label::fontChanged, this, &Button::refresh);
    refresh();
}

Button* Button::buttonWithType(ButtonType type, QObject* parent) {
    return new Button(type, QRectF(), parent);
}

void Button::setTitleForState(const QString& title, ControlStates state) {
    // A null title removes the state's entry, so that state falls back to Normal's. An empty but
    // non-null title is stored, and the label is then hidden.
    title.isNull() ? m_titles.remove(state) : m_titles.set(state, title);
    refresh();
}

QString Button::titleForState(ControlStates state) const {
    return m_titles.value(state);
}

void Button::setTitleColorForState(const QColor& color, ControlStates state) {
    color.isValid() ? m_titleColors.set(state, color) : m_titleColors.remove(state);
    refresh();
}

QColor Button::titleColorForState(ControlStates state) const {
    return m_titleColors.value(state);
}

void Button::setTitleShadowColorForState(const QColor& color, ControlStates state) {
    color.isValid() ? m_titleShadowColors.set(state, color) : m_titleShadowColors.remove(state);
    refresh();
}

QColor Button::titleShadowColorForState(ControlStates state) const {
    return m_titleShadowColors.value(state);
}

void Button::setImageForState(const QImage& image, ControlStates state) {
    image.isNull() ? m_images.remove(state) : m_images.set(state, image);
    refresh();
}

QImage Button::imageForState(ControlStates state) const {
    return m_images.value(state);
}

void Button::setBackgroundImageForState(const StretchableImage& image, ControlStates state) {
    image.isNull() ? m_backgrounds.remove(state) : m_backgrounds.set(state, image);
    refresh();
}

StretchableImage Button::backgroundImageForState(ControlStates state) const {
    return m_backgrounds.value(state);
}

void Button::setContentEdgeInsets(const QMarginsF& insets) {
    m_contentInsets = insets;
    refresh();
}

void Button::setTitleEdgeInsets(const QMarginsF& insets) {
    m_titleInsets = insets;
    refresh();
}

void Button::setImageEdgeInsets(const QMarginsF& insets) {
    m_imageInsets = insets;
    refresh();
}

void Button::setShowsTouchWhenHighlighted(bool shows) {
    m_showsTouch = shows;
    update();
}

void Button::setAdjustsImageWhenHighlighted(bool adjusts) {
    m_adjustsWhenHighlighted = adjusts;
    refresh();
}

void Button::setAdjustsImageWhenDisabled(bool adjusts) {
    m_adjustsWhenDisabled = adjusts;
    refresh();
}

// Art set for the present state itself is shown untouched. Otherwise disabled wins over
// highlighted, so a button that is both is dimmed rather than darkened.
Button::Adjust Button::currentAdjust(bool stateHasOwnArt) const {
    if (stateHasOwnArt) {
        return Adjust::None;
    }
    if (!isEnabled() && m_adjustsWhenDisabled) {
        return Adjust::Dim;
    }
    if (isHighlighted() && m_adjustsWhenHighlighted) {
        return Adjust::Darken;
    }
    return Adjust::None;
}

QSizeF Button::titleSize() const {
    // An empty title takes no room. A non-empty one is measured with the label's own font, so the
    // measured size and the drawn text agree.
    if (currentTitle().isEmpty()) {
        return QSizeF(0, 0);
    }
    return Font::sizeWithFont(currentTitle(), m_titleLabel->font());
}

QRectF Button::contentRectForBounds(const QRectF& bounds) const {
    return bounds.marginsRemoved(m_contentInsets);
}

// The image goes left of the title. The title's width is clamped to what the image leaves: an area
// 100 wide with a 30-wide image cuts a 90-wide title to 70, giving a total of 100, and Center then
// puts x at the area's left.
std::pair<QRectF, QRectF> Button::placePair(const QRectF& area) const {
    const QSizeF imageSize = currentImage().deviceIndependentSize();
    QSizeF title = titleSize();
    title.setWidth(std::clamp<qreal>(title.width(), 0, area.width() - imageSize.width()));
    const qreal total = imageSize.width() + title.width();
    qreal x = area.left() + (area.width() - total) / 2;
    qreal imageWidth = imageSize.width();
    switch (contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::Left:
            x = area.left();
            break;
        case ContentHorizontalAlignment::Right:
            x = area.right() - total;
            break;
        case ContentHorizontalAlignment::Fill:
            x = area.left();
            // With Fill, an image alone stretches to the whole width. With a title, the image
            // keeps its width and the title takes the rest.
            if (title.isEmpty()) {
                imageWidth = area.width();
            } else {
                title.setWidth(std::max<qreal>(0, area.width() - imageWidth));
            }
            break;
        case ContentHorizontalAlignment::Center:
            break;
    }
    const bool fillHeight = contentVerticalAlignment() == ContentVerticalAlignment::Fill;
    const qreal imageHeight = fillHeight ? area.height() : imageSize.height();
    const qreal titleHeight = fillHeight ? area.height() : title.height();
    // An empty image gets a zero-size rect at x, so the title starts at x too.
    const QRectF imageRect(x, alignedY(contentVerticalAlignment(), area, imageHeight),
                           imageSize.isEmpty() ? 0 : imageWidth,
                           imageSize.isEmpty() ? 0 : imageHeight);
    const QRectF titleRect(x + imageRect.width(),
                           alignedY(contentVerticalAlignment(), area, titleHeight), title.width(),
                           title.isEmpty() ? 0 : titleHeight);
    return {imageRect, titleRect};
}

QRectF Button::imageRectForContentRect(const QRectF& contentRect) const {
    // Each rect is placed within the content rect less its own insets, so image insets move only
    // the image and title insets only the title.
    return placePair(contentRect.marginsRemoved(m_imageInsets)).first;
}

QRectF Button::titleRectForContentRect(const QRectF& contentRect) const {
    return placePair(contentRect.marginsRemoved(m_titleInsets)).second;
}

QSizeF Button::sizeThatFits(const QSizeF& size) const {
    // The offered size is ignored. For example, a 16×16 image and a 60×18 title on a rounded-rect
    // button with no insets give 76+20 by 18+14, that is 96×32. A background image then acts as a
    // minimum size.
    Q_UNUSED(size);
    const QSizeF image = currentImage().deviceIndependentSize();
    const QSizeF title = titleSize();
    QSizeF fit(image.width() + title.width(), std::max(image.height(), title.height()));
    if (m_type == ButtonType::RoundedRect) {
        fit += QSizeF(20, 14);
    }
    fit = fit.grownBy(m_contentInsets);
    const StretchableImage background = currentBackgroundImage();
    if (!background.isNull()) {
        fit = fit.expandedTo(background.image.deviceIndependentSize());
    }
    return fit;
}

void Button::layoutSubviews() {
    // Layout and state changes both rebuild the subviews through refresh.
    refresh();
}

void Button::stateDidChange() {
    refresh();
}

void Button::refresh() {
    const ControlStates now = state();
    const QString title = currentTitle();
    m_titleLabel->setText(title);
    m_titleLabel->setHidden(title.isEmpty());
    // A state without any valid title colour shows its title in white.
    m_titleLabel->setTextColor(currentTitleColor().isValid() ? currentTitleColor() : Qt::white);
    m_titleLabel->setShadowColor(currentTitleShadowColor());

    const QImage image = currentImage();
    // m_images.has(now) checks whether the present state has its own image. Only an image shown
    // through the fallback is darkened or dimmed.
    switch (currentAdjust(m_images.has(now))) {
        case Adjust::Darken:
            m_imageView->setImage(darkened(image));
            break;
        case Adjust::Dim:
            m_imageView->setImage(dimmed(image));
            break;
        case Adjust::None:
            m_imageView->setImage(image);
            break;
    }
    // With no image, the image view is hidden, so a title-only button shows no image view.
    m_imageView->setHidden(image.isNull());

    // Framing comes after the content is set, because placePair measures the present title and
    // image.
    const QRectF content = contentRectForBounds(bounds());
    m_imageView->setFrame(imageRectForContentRect(content));
    m_titleLabel->setFrame(titleRectForContentRect(content));
    update();
}

void Button::drawRoundedRect(QPainter& painter, const QRectF& rect) const {
    // The half-point inset keeps the one-point outline on whole pixels. The body is a blue
    // gradient while highlighted, and otherwise white fading to a pale grey.
    const QRectF body = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    if (isHighlighted()) {
        fill.setColorAt(0, QColor(5, 140, 245));
        fill.setColorAt(1, QColor(1, 93, 230));
    } else {
        fill.setColorAt(0, Qt::white);
        fill.setColorAt(1, QColor(242, 244, 247));
    }
    painter.setPen(QPen(QColor(128, 134, 148), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(body, kRoundedRectRadius, kRoundedRectRadius);
}

void Button::drawRect(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const StretchableImage background = currentBackgroundImage();
    // A background image takes the place of the rounded-rect body. A custom button with no
    // background paints nothing here except a possible glow.
    if (!background.isNull()) {
        StretchableImage shown = background;
        // The same adjustment rule as for the image, judged on whether the present state has a
        // background of its own.
        switch (currentAdjust(m_backgrounds.has(state()))) {
            case Adjust::Darken:
                shown.image = darkened(background.image);
                break;
            case Adjust::Dim:
                shown.image = dimmed(background.image);
                break;
            case Adjust::None:
                break;
        }
        drawStretchable(painter, rect, shown);
    } else if (m_type == ButtonType::RoundedRect) {
        drawRoundedRect(painter, rect);
    }
    if (m_showsTouch && isHighlighted()) {
        // A soft white glow about the centre, as a touch shows on toolbar buttons.
        const qreal radius = 20;
        QRadialGradient glow(rect.center(), radius);
        glow.setColorAt(0, QColor(255, 255, 255, 230));
        glow.setColorAt(0.5, QColor(255, 255, 255, 120));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(rect.center(), radius, radius);
    }
    painter.restore();
}

}  // namespace platform

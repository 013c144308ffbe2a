/*
 * Keeps overlay elements as subviews of the photo (the tap subview), starting at
 * m_elementStartIndex; subviews below that index are never treated as elements. One element at a
 * time is active (m_curActiveElement), and an opacity panel with a slider edits its alpha, placed
 * above the bottom view and moved out of the way while the element is dragged. In operation type 1
 * one-finger touches pick, move and end edits on elements; type 0 deselects and hands touches to
 * the base. getCurrentLayerImage renders the photo with its elements at a requested size, resizing
 * the photo for the render and putting it back afterwards.
 */
#include "factory/overlay/ImageElementMngView.h"

#include <QPainter>

#include <cmath>

#include "factory/overlay/ZoomRotateEditView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "shell/image/ImageFit.h"
#include "shell/theme/PublicStyleManager.h"

namespace {

QImage styledImage(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

// The default QColor is invalid, which gives the label no background fill.
platform::Label* panelLabel(const QRectF& frame, const QString& text) {
    auto* label = new platform::Label(frame);
    label->setFont(platform::Font::systemFontOfSize(14));
    label->setTextColor(Qt::white);
    label->setBackgroundColor({});
    label->setText(text);
    return label;
}

}  // namespace

void ImageElementMngView::reloadData() {
    // A repeated reload replaces the panel, so only one panel exists at a time.
    if (m_alphaSliderView) {
        m_alphaSliderView->removeFromSuperview();
        m_alphaSliderView->deleteLater();
    }
    // Starts at y 380 and hidden; placePanelAboveBottom moves it once a bottom view is known.
    m_alphaSliderView = new platform::View(QRectF(0, 380, kPanelWidth, kPanelHeight), this);
    m_alphaSliderView->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.5f));
    m_alphaSliderView->setHidden(true);
    m_alphaSliderBGImageView = new platform::ImageView(styledImage(QStringLiteral("fa_tmt_bg")));
    m_alphaSliderBGImageView->setFrame(QRectF(20, 20, 280, 23));
    m_alphaSliderView->addSubview(m_alphaSliderBGImageView);
    m_alphaSliderView->addSubview(panelLabel(
        QRectF(20, 4, 100, 18), platform::localizedString(QStringLiteral("FacAlphaValue"))));
    m_alphaSliderView->addSubview(panelLabel(QRectF(20, 40, 20, 18), QStringLiteral("0.0")));
    m_alphaSliderView->addSubview(panelLabel(QRectF(280, 40, 20, 18), QStringLiteral("1.0")));
    // The slider's 0–1 range is an alpha value directly; it starts fully opaque.
    m_alphaSlider = new platform::Slider(QRectF(20, 20, 280, 22));
    m_alphaSlider->setMinimumValue(0);
    m_alphaSlider->setMaximumValue(1);
    m_alphaSlider->setThumbImageForState(styledImage(QStringLiteral("fa_tman_btn")),
                                         platform::ControlState::Normal);
    const platform::StretchableImage track(
        PublicStyleManager::sharedPublicStyleManager().getCommonImage(QStringLiteral("barnull")),
        10, 0);
    m_alphaSlider->setMinimumTrackImageForState(track, platform::ControlState::Normal);
    m_alphaSlider->setMaximumTrackImageForState(track, platform::ControlState::Normal);
    m_alphaSlider->setValue(1);
    // A raw pointer is captured; alphaSliderAction ignores any sender other than the current
    // slider.
    platform::Slider* slider = m_alphaSlider;
    m_alphaSlider->addTarget(
        this, [this, slider] { alphaSliderAction(slider); }, platform::ControlEvent::ValueChanged);
    m_alphaSliderView->addSubview(m_alphaSlider);
    addSubview(m_alphaSliderView);
    bringSubviewToFront(m_alphaSliderView);
    // While it shows the panel holds the keys; Escape puts it away.
    platform::View* panel = m_alphaSliderView;
    platform::CoveringView::hold(panel, [panel] { panel->setHidden(true); });
    // −1 means the start index is not yet known. It is then set to the subview count at first
    // layout or first add, so views already inside the photo are excluded from elements.
    m_curActiveElement = -1;
    m_elementStartIndex = -1;
    m_operationType = 1;
}

void ImageElementMngView::layoutSubviews() {
    TapDetectingView::layoutSubviews();
    // Fixed only once; later layouts leave the boundary where it was.
    if (m_elementStartIndex < 0 && tapSubview() != nullptr) {
        m_elementStartIndex = int(tapSubview()->subviews().size());
    }
}

void ImageElementMngView::setBottomView(platform::View* view) {
    m_bottomView = view;
    placePanelAboveBottom();
}

void ImageElementMngView::placePanelAboveBottom() {
    if (!m_alphaSliderView || !m_bottomView) {
        return;
    }
    const QRectF panel = m_alphaSliderView->frame();
    // Puts the panel's bottom edge on the bottom view's top edge, for example at y 400 − height
    // for a bar at y 400.
    m_alphaSliderView->setFrame(QRectF(panel.x(), m_bottomView->frame().y() - panel.height(),
                                       panel.width(), panel.height()));
}

ZoomRotateEditView* ImageElementMngView::elementAt(int index) const {
    // Returns null below the start index, past the end, or for a subview that is not a
    // ZoomRotateEditView.
    if (tapSubview() == nullptr || m_elementStartIndex < 0 || index < m_elementStartIndex ||
        index >= tapSubview()->subviews().size()) {
        return nullptr;
    }
    return qobject_cast<ZoomRotateEditView*>(tapSubview()->subviews().at(index));
}

ZoomRotateEditView* ImageElementMngView::activeElement() const {
    return elementAt(m_curActiveElement);
}

QPointF ImageElementMngView::inPhoto(const QPointF& point) const {
    return tapSubview()->convertPointFromView(point, this);
}

void ImageElementMngView::showAlphaPanel() {
    // The slider is synced to the active element's alpha before the panel shows, so a drag
    // continues from that value.
    if (ZoomRotateEditView* active = activeElement(); active && m_alphaSlider) {
        m_alphaSlider->setValue(active->imageAlphaValue());
    }
    placePanelAboveBottom();
    if (m_alphaSliderView) {
        m_alphaSliderView->setHidden(false);
    }
}

void ImageElementMngView::reportChanged() {
    if (delegate() != nullptr) {
        delegate()->tapDetectingViewGotImageChanged(this, QPointF(0, 0));
    }
}

void ImageElementMngView::addNewElement(platform::View* view) {
    if (tapSubview() == nullptr) {
        return;
    }
    QSizeF size = view->frame().size();
    if (size.width() < kSmallElementSide || size.height() < kSmallElementSide) {
        // An element narrower or shorter than kSmallElementSide is refitted to that square. Then,
        // if it is wider than the photo, it is fitted again to the photo's size; only the width is
        // compared.
        size = AspectFitSizeToSize(size, QSizeF(kSmallElementSide, kSmallElementSide));
    }
    const QSizeF photoSize = tapSubview()->frame().size();
    if (size.width() > photoSize.width()) {
        size = AspectFitSizeToSize(size, photoSize);
    }
    placeNewElement(view, size);
    reportChanged();
}

ZoomRotateEditView* ImageElementMngView::placeNewElement(platform::View* view, const QSizeF& size) {
    if (tapSubview() == nullptr) {
        return nullptr;
    }
    // Laying out first lets layoutSubviews fix the start index before the new element is counted.
    // The check below covers the case where it did not.
    layoutIfNeeded();
    if (m_elementStartIndex < 0) {
        m_elementStartIndex = int(tapSubview()->subviews().size());
    }
    clearSelected();
    // The element is centred on this view's centre, converted into the photo's coordinates.
    const QPointF centre = inPhoto(QPointF(bounds().width() / 2, bounds().height() / 2));
    view->setFrame(QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2,
                          size.width(), size.height()));
    auto* wrapper = new ZoomRotateEditView(view);
    // The photo width at creation is the base for refreshZoomTimes.
    wrapper->setStartFrameWidth(float(tapSubview()->frame().width()));
    wrapper->setZoomTimes(1.0F);
    tapSubview()->addSubview(wrapper);
    wrapper->setBeenSelected(true);
    // The wrapper was appended, so it holds the last index.
    m_curActiveElement = int(tapSubview()->subviews().size()) - 1;
    showAlphaPanel();
    return wrapper;
}

int ImageElementMngView::getCurrentTouched(const QPointF& point) {
    const QPointF inPhotoView = inPhoto(point);
    // The active element is checked first with isTouchIn, so it wins over overlapping elements.
    if (ZoomRotateEditView* active = activeElement(); active && active->isTouchIn(inPhotoView)) {
        return m_curActiveElement;
    }
    int found = noElement();
    const int count = tapSubview() != nullptr ? int(tapSubview()->subviews().size()) : 0;
    // If several elements match, the highest index (the last found) is returned.
    for (int i = std::max(m_elementStartIndex, 0); i < count; ++i) {
        if (ZoomRotateEditView* element = elementAt(i);
            element && element->isSelected(inPhotoView)) {
            found = i;
        }
    }
    return found;
}

void ImageElementMngView::clearSelected() {
    const int count = tapSubview() != nullptr ? int(tapSubview()->subviews().size()) : 0;
    // Also hides the opacity panel, and leaves no element active.
    for (int i = std::max(m_elementStartIndex, 0); i < count; ++i) {
        if (ZoomRotateEditView* element = elementAt(i)) {
            element->setBeenSelected(false);
        }
    }
    if (m_alphaSliderView) {
        m_alphaSliderView->setHidden(true);
    }
    m_curActiveElement = noElement();
}

void ImageElementMngView::clearAllElements() {
    clearSelected();
    if (tapSubview() != nullptr && m_elementStartIndex >= 0) {
        // Removes from the end down to the start index, so views below the boundary stay. Nothing
        // is removed while the index is unknown.
        while (tapSubview()->subviews().size() > m_elementStartIndex) {
            platform::View* element = tapSubview()->subviews().last();
            element->removeFromSuperview();
            element->deleteLater();
        }
    }
    m_curActiveElement = noElement();
}

int ImageElementMngView::getTotalElementsCount() const {
    if (tapSubview() == nullptr || m_elementStartIndex < 0) {
        return 0;
    }
    // Clamped at zero in case the photo has fewer subviews than the start index.
    return std::max(0, int(tapSubview()->subviews().size()) - m_elementStartIndex);
}

void ImageElementMngView::refreshZoomTimes() {
    if (tapSubview() == nullptr) {
        return;
    }
    const qreal width = tapSubview()->frame().width();
    const int count = int(tapSubview()->subviews().size());
    for (int i = std::max(m_elementStartIndex, 0); i < count; ++i) {
        if (ZoomRotateEditView* element = elementAt(i); element && element->startFrameWidth() > 0) {
            // Zoom = current photo width / width at creation, for example 640 / 320 = 2.0.
            // Elements with no recorded width are skipped.
            element->setZoomTimes(float(width / element->startFrameWidth()));
        }
    }
}

void ImageElementMngView::alphaSliderAction(platform::Slider* sender) {
    if (sender != m_alphaSlider) {
        return;
    }
    if (ZoomRotateEditView* active = activeElement()) {
        active->setImageAlpha(sender->value());
    }
}

void ImageElementMngView::oneFingerTouchBeganWithEvent(const TapTouchList& touches,
                                                       const TapTouchEvent& event) {
    // In type 0 a touch always deselects before going to the base.
    if (m_operationType == 0) {
        clearSelected();
        TapDetectingView::oneFingerTouchBeganWithEvent(touches, event);
        return;
    }
    if (getTotalElementsCount() == 0 || touches.isEmpty()) {
        TapDetectingView::oneFingerTouchBeganWithEvent(touches, event);
        return;
    }
    const QPointF point = touches.first().location;
    const int touched = getCurrentTouched(point);
    if (touched == noElement()) {
        // A touch that misses every element deselects the active one, hides the panel and goes to
        // the base.
        if (ZoomRotateEditView* active = activeElement()) {
            active->setBeenSelected(false);
        }
        m_curActiveElement = noElement();
        if (m_alphaSliderView) {
            m_alphaSliderView->setHidden(true);
        }
        TapDetectingView::oneFingerTouchBeganWithEvent(touches, event);
        return;
    }
    // A different element becomes active only after all others are deselected.
    if (touched != m_curActiveElement) {
        clearSelected();
        m_curActiveElement = touched;
    }
    ZoomRotateEditView* active = activeElement();
    active->touchBegan(inPhoto(point));
    active->setBeenSelected(true);
    showAlphaPanel();
    reportChanged();
}

void ImageElementMngView::oneFingerMoveWithEvent(const TapTouchList& touches,
                                                 const TapTouchEvent& event) {
    ZoomRotateEditView* active = activeElement();
    // Moves edit the active element only in type 1; in every other case the base handles them.
    if (m_operationType != 1 || active == nullptr || touches.isEmpty()) {
        TapDetectingView::oneFingerMoveWithEvent(touches, event);
        return;
    }
    active->touchMoved(inPhoto(touches.first().location));
    if (!m_alphaSliderView || active->superview() == nullptr) {
        return;
    }
    // Keep the opacity panel out from under the overlay being dragged.
    const QRectF box = active->superview()->convertRectToView(active->frame(), this);
    const qreal angle = active->zoomFrameAngle();
    // Estimates the box's vertical reach at its rotation, for example a 100×40 box gives 40 at
    // angle 0 and 100 at π/2.
    const qreal reach =
        std::max(std::abs(box.width() * std::sin(angle)), std::abs(box.height() * std::cos(angle)));
    const qreal cy = box.center().y();
    // If the element reaches down to the panel, the panel jumps to y kPanelHeight. The second
    // check reads the updated frame, and if the element now reaches up to it, the panel is put
    // back above the bottom view.
    if (cy + reach / 2 >= m_alphaSliderView->frame().top()) {
        m_alphaSliderView->setFrame(QRectF(0, kPanelHeight, kPanelWidth, kPanelHeight));
    }
    const QRectF panel = m_alphaSliderView->frame();
    if (cy - reach / 2 <= panel.top() + panel.height() && m_bottomView) {
        m_alphaSliderView->setFrame(
            QRectF(panel.x(), m_bottomView->frame().y() - kPanelHeight, kPanelWidth, kPanelHeight));
    }
}

void ImageElementMngView::oneFingerTouchEndedWithEvent(const TapTouchList& touches,
                                                       const TapTouchEvent& event) {
    if (m_operationType == 0 || getTotalElementsCount() == 0) {
        TapDetectingView::oneFingerTouchEndedWithEvent(touches, event);
        return;
    }
    const int before = getTotalElementsCount();
    ZoomRotateEditView* active = activeElement();
    if (active != nullptr && !touches.isEmpty()) {
        active->touchEnded(inPhoto(touches.first().location));
    }
    // A drop in the element count shows that the touch deleted the active element. It is freed
    // only if it is already detached.
    if (getTotalElementsCount() < before) {
        if (active != nullptr && active->superview() == nullptr) {
            active->deleteLater();
        }
        // The active overlay deleted itself; none takes its place, so hidden handles of the
        // overlay that moved into its index cannot catch the next touch.
        m_curActiveElement = noElement();
        if (m_alphaSliderView) {
            m_alphaSliderView->setHidden(true);
        }
        reportChanged();
    }
}

void ImageElementMngView::twoFingersMoveWithEvent(const TapTouchList& touches,
                                                  const TapTouchEvent& event) {
    TapDetectingView::twoFingersMoveWithEvent(touches, event);
    // The base may change the photo's width, so zoom factors are recomputed from it, and the
    // selection is dropped.
    refreshZoomTimes();
    clearSelected();
}

QImage ImageElementMngView::getCurrentLayerImage(const QSize& size) {
    // Everything is deselected and the panel hidden before rendering.
    clearSelected();
    platform::ImageView* photo = tapSubview();
    if (photo == nullptr || size.isEmpty()) {
        // With no photo or an empty size, the result is a transparent image of that size.
        QImage empty(size, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }
    const QRectF kept = photo->frame();
    // The photo is set to the output size so elements scale with it. The frame and zoom factors
    // are then restored, so the screen is left as it was.
    photo->setFrame(QRectF(QPointF(0, 0), QSizeF(size)));
    refreshZoomTimes();
    QImage image = flattenPhoto(*photo, size);
    photo->setFrame(kept);
    refreshZoomTimes();
    return image;
}

QImage ImageElementMngView::flattenPhoto(const platform::ImageView& photo, const QSize& size) {
    // A picture of exactly the output's pixels, shown opaque, is the canvas itself: only the
    // overlays are painted over a copy of it, instead of clearing the output and scaling the
    // picture into it.
    const QImage picture = photo.image();
    // The shortcut is taken only when the picture's pixels equal the output, it is drawn opaque
    // and stretched to fill, and no visible background colour would show through its transparent
    // areas.
    const bool pictureIsCanvas =
        picture.size() == size && picture.devicePixelRatio() == 1 && !photo.isHidden() &&
        photo.alpha() == 1 && photo.contentMode() == platform::ContentMode::ScaleToFill &&
        (!picture.hasAlphaChannel() || !photo.backgroundColor().isValid() ||
         photo.backgroundColor().alpha() == 0);
    if (!pictureIsCanvas) {
        return photo.renderImage(size);
    }
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    const QRectF bounds = photo.bounds();
    // Maps the photo's bounds onto the output pixels, for example bounds 320×240 into 640×480
    // gives a scale of 2.
    painter.scale(size.width() / bounds.width(), size.height() / bounds.height());
    painter.translate(-bounds.topLeft());
    for (platform::View* overlay : photo.subviews()) {
        // Hidden or fully transparent elements are left out of the image.
        if (!overlay->isVisible() || overlay->opacity() <= 0) {
            continue;
        }
        painter.save();
        // Combined with the scale above, each element is drawn at its place relative to the photo,
        // including its rotation.
        painter.setTransform(overlay->itemTransform(&photo), true);
        painter.setOpacity(overlay->opacity());
        overlay->renderTree(painter);
        painter.restore();
    }
    painter.end();
    return image;
}

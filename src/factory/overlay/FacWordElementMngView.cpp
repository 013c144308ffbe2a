/*
 * Adapts the sticker layer to text lines. It places labels and applies alignment, font and colour
 * to the active element. It also lets the word tool take the active line out for editing and put
 * it back. activeWord narrows the active element to one whose element view is a Label.
 */
#include "factory/overlay/FacWordElementMngView.h"

#include "factory/overlay/ZoomRotateEditView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// Any value other than 0 or 2, for example 7, gives centre.
platform::TextAlignment FacWordElementMngView::textAlignmentOf(int alignment) {
    switch (alignment) {
        case 0:
            return platform::TextAlignment::Left;
        case 2:
            return platform::TextAlignment::Right;
        default:
            return platform::TextAlignment::Center;
    }
}

// Returns nullptr when the active element holds something other than a Label, such as a picture.
ZoomRotateEditView* FacWordElementMngView::activeWord() const {
    ZoomRotateEditView* active = activeElement();
    return active != nullptr && qobject_cast<platform::Label*>(active->elementView()) != nullptr
               ? active
               : nullptr;
}

void FacWordElementMngView::addNewElement(platform::Label* label) {
    // Lines are never fitted: the word tool hands them over at the size they are to have.
    placeNewElement(label, label->frame().size());
}

void FacWordElementMngView::setFacTextAlignment(int alignment) {
    // The three setters use activeElement, without the Label check that activeWord makes.
    if (ZoomRotateEditView* active = activeElement()) {
        active->setLableTextAlignment(textAlignmentOf(alignment));
    }
}

void FacWordElementMngView::setFacTextFont(const QString& fontName) {
    if (ZoomRotateEditView* active = activeElement()) {
        active->setLableTextFont(fontName);
    }
}

void FacWordElementMngView::setFacTextColor(const QColor& colour) {
    if (ZoomRotateEditView* active = activeElement()) {
        active->setLableTextColor(colour);
    }
}

void FacWordElementMngView::hideAlphaSliderView() {
    if (platform::View* panel = alphaSliderView()) {
        panel->setHidden(true);
    }
}

platform::Label* FacWordElementMngView::getCurrentSelectedWord() {
    ZoomRotateEditView* active = activeWord();
    if (active == nullptr) {
        return nullptr;
    }
    active->setBeenSelected(false);
    active->setHidden(true);
    return qobject_cast<platform::Label*>(active->elementView());
}

void FacWordElementMngView::resetCurrentSelectedWithStr(const std::optional<QString>& text) {
    ZoomRotateEditView* active = activeWord();
    if (active == nullptr) {
        return;
    }
    active->setBeenSelected(true);
    active->setHidden(false);
    if (text) {
        // resizeLable runs only when a new text is given; std::nullopt just shows the line again.
        qobject_cast<platform::Label*>(active->elementView())->setText(*text);
        active->resizeLable();
    }
}

void FacWordElementMngView::removeSelected() {
    if (ZoomRotateEditView* active = activeWord()) {
        // The line leaves the view at once and is deleted later by the event loop; clearSelected
        // runs even when no line was active.
        active->removeFromSuperview();
        active->deleteLater();
    }
    clearSelected();
}

void FacWordElementMngView::handleDoubleTap() {
    if (TapDetectingViewDelegate* listener = delegate()) {
        // The tap point is read from the layer's gesture and reported with the layer itself as
        // sender.
        listener->tapDetectingViewGotDoubleTapAtPoint(this, gesture().tapLocation());
    }
}

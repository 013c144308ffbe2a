/*
 * Adds a caption label under the picture of a menu tool button and stores the tool class name it
 * opens.
 */
#include "factory/editor/FacNavigateButton.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace {

// The caption band runs from y 30 to 51 in the button, and its font shrinks from 14 down to 8
// points at most.
constexpr qreal kLabelY = 30;
constexpr qreal kLabelHeight = 21;
constexpr qreal kLabelFontSize = 14;
constexpr qreal kSmallestFontSize = 8;

}  // namespace

FacNavigateButton::FacNavigateButton(const QRectF& frame, QObject* parent)
    : Button(frame, parent) {}

void FacNavigateButton::showButtonLabel(const QString& text) {
    // Each call adds another label, and buttonLabel returns the latest one. The width is read from
    // the bounds at the moment of the call.
    auto* label = new platform::Label(QRectF(0, kLabelY, bounds().width(), kLabelHeight));
    label->setText(text);
    label->setTextColor(Qt::white);
    label->setFont(platform::Font::systemFontOfSize(kLabelFontSize));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(kSmallestFontSize);
    addSubview(label);
    m_buttonLabel = label;
}

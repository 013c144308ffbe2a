/*
 * Loads interface pictures from the package folder "UI" and makes the top bar parts that the
 * collage screen and its settings version screen share. The bar button takes its normal and
 * highlighted art through getUIImageByName. The button and the label read their text through
 * localisation keys and take their bold sizes from the two constants. Each maker returns a new
 * view that the caller adds to its own view.
 */
#include "jigsaw/screen/PJUIImage.h"

#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PackageImage.h"
#include "shell/theme/PublicStyleManager.h"

namespace {

constexpr qreal kTitleFontSize = 20;
constexpr qreal kButtonFontSize = 14;

}  // namespace

QImage getUIImageByName(const QString& name) {
    // A PNG by preference; a name with neither is reported missing as a PNG.
    const QString folder = QStringLiteral("UI");
    // JPEG is chosen only when no PNG exists and a JPEG does. A name with both loads the PNG, and
    // a name with neither asks for the PNG.
    const bool jpegOnly =
        platform::Bundle::main().pathForResource(name, QStringLiteral("png"), folder).isEmpty() &&
        !platform::Bundle::main().pathForResource(name, QStringLiteral("jpg"), folder).isEmpty();
    return platform::loadPackageImage(
        name, jpegOnly ? QStringLiteral("jpg") : QStringLiteral("png"), folder);
}

platform::ImageView* makeTopBar(const QRectF& frame) {
    auto* bar = new platform::ImageView(frame);
    // The bar picture comes from the current theme, not from the package folder.
    bar->setImage(PublicStyleManager::sharedPublicStyleManager().getStyledImage(
        QStringLiteral("FacTopBar/fa_sl_bg")));
    // Turned on so the buttons and labels placed on the bar receive touches.
    bar->setUserInteractionEnabled(true);
    return bar;
}

platform::Button* makeTitleBarButton(const QRectF& frame, const QString& art,
                                     const QString& titleKey) {
    using platform::ControlState;
    auto* button = new platform::Button(frame);
    button->setBackgroundImageForState(platform::StretchableImage(getUIImageByName(art)),
                                       ControlState::Normal);
    // The highlighted art is the name with "1" added, so "fhj_btn" also needs "fhj_btn1".
    button->setBackgroundImageForState(
        platform::StretchableImage(getUIImageByName(art + QLatin1Char('1'))),
        ControlState::Highlighted);
    // Only the Normal title is set.
    button->setTitleForState(platform::localizedString(titleKey), ControlState::Normal);
    button->titleLabel()->setFont(platform::Font::boldSystemFontOfSize(kButtonFontSize));
    return button;
}

platform::Label* makeTitleBarLabel(const QRectF& frame, const QString& textKey) {
    auto* label = new platform::Label(frame);
    label->setText(platform::localizedString(textKey));
    label->setTextColor(Qt::white);
    label->setFont(platform::Font::boldSystemFontOfSize(kTitleFontSize));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

#include "jigsaw/screen/PJUIImage.h"

#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/theme/PublicStyleManager.h"

namespace {

constexpr qreal kTitleFontSize = 20;
constexpr qreal kButtonFontSize = 14;

}  // namespace

QImage getUIImageByName(const QString& name) {
    const platform::Bundle& bundle = platform::Bundle::main();
    for (const QString& type : {QStringLiteral("png"), QStringLiteral("jpg")}) {
        const QString path = bundle.pathForResource(name, type, QStringLiteral("UI"));
        if (!path.isEmpty()) {
            return platform::loadImage(path);
        }
    }
    return QImage();
}

platform::ImageView* makeTopBar(const QRectF& frame) {
    auto* bar = new platform::ImageView(frame);
    bar->setImage(PublicStyleManager::sharedPublicStyleManager().getStyledImage(
        QStringLiteral("FacTopBar/fa_sl_bg")));
    bar->setUserInteractionEnabled(true);
    return bar;
}

platform::Button* makeTitleBarButton(const QRectF& frame, const QString& art,
                                     const QString& titleKey) {
    using platform::ControlState;
    auto* button = new platform::Button(frame);
    button->setBackgroundImageForState(platform::StretchableImage(getUIImageByName(art)),
                                       ControlState::Normal);
    button->setBackgroundImageForState(
        platform::StretchableImage(getUIImageByName(art + QLatin1Char('1'))),
        ControlState::Highlighted);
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

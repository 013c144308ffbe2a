/*
 * Looks up theme pictures under the "D2D" folder and puts the shared black bar on a screen. It
 * does nothing for a null screen or for one outside a navigation controller.
 */
#include "d2d/screens/D2DScreenStyle.h"

#include "platform/ui/NavigationController.h"
#include "shell/theme/PublicStyleManager.h"

QImage D2DScreenStyle::picture(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(QStringLiteral("D2D/") +
                                                                         name);
}

void D2DScreenStyle::applyBar(platform::ViewController* screen) {
    platform::NavigationController* navigation = screen ? screen->navigationController() : nullptr;
    if (!navigation) {
        return;
    }
    navigation->navigationBar()->setBarStyle(platform::BarStyle::Black);
    navigation->navigationBar()->setBackgroundImage(picture(QStringLiteral("slt")));
}

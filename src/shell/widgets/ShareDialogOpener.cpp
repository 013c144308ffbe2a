/*
 * Makes the share screen through the class registry by its registered name. On failure it shows a
 * localized alert and returns false. On success it sets the picture, wraps the screen in a
 * navigation controller with a black bar, runs the caller's hook, and presents it animated over
 * the opener.
 */
#include "shell/widgets/ShareDialogOpener.h"

#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "shell/ShellNames.h"
#include "shell/base/PictureShareScreen.h"

using namespace platform;

bool ShareDialogOpener::present(ViewController* opener, const QImage& picture,
                                const std::function<void()>& beforePresenting) {
    auto* dialog =
        ClassRegistry::create<PictureShareScreen>(shellnames::kSharedContainerTableViewController);
    // The registry gives nullptr when nothing can be made under that name.
    if (!dialog) {
        auto* alert =
            new AlertView(localizedString(QStringLiteral("ShareDialog_NotAvailableTitle")),
                          localizedString(QStringLiteral("ShareDialog_NotAvailable")), nullptr,
                          localizedString(QStringLiteral("OK")), {});
        alert->show();
        return false;
    }
    dialog->setImage(picture);
    auto* navigation = new NavigationController(dialog);
    navigation->navigationBar()->setBarStyle(BarStyle::Black);
    if (beforePresenting) {
        beforePresenting();
    }
    // opener is dereferenced without a check, so callers must pass a non-null one.
    opener->presentModalViewControllerAnimated(navigation, true);
    return true;
}

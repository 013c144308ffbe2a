/*
 * Builds the album picker from the class registry, gives it the caller's delegate, title and
 * cancel button, wraps it in a new navigation controller and presents it modally; the caller keeps
 * the answer so that it can dismiss the picker later.
 */
#include "d2d/chat/D2DAlbumPicker.h"

#include "album/AlbumNames.h"
#include "album/edit/AlbumSelectController.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

using platform::localizedString;

platform::NavigationController* D2DAlbumPicker::present(platform::ViewController* opener,
                                                        AlbumSelectDelegate* delegate,
                                                        std::function<void()> cancel) {
    auto* albums =
        platform::ClassRegistry::create<AlbumSelectController>(albumnames::kAlbumSelectController);
    // No album picker is registered under that name, so nothing is built or shown and the caller
    // gets nullptr.
    if (!albums) {
        return nullptr;
    }
    albums->setDelegate(delegate);
    albums->setTitle(localizedString(QStringLiteral("impt_type_doc")));
    auto* cancelItem =
        new platform::BarButtonItem(localizedString(QStringLiteral("cancel")),
                                    platform::BarButtonItem::Style::Bordered, albums);
    cancelItem->setTargetAction(opener, std::move(cancel));
    albums->navigationItem()->setRightBarButtonItem(cancelItem);
    auto* picker = new platform::NavigationController(albums);
    platform::NavigationController* navigation = opener->navigationController();
    // Presenting from the stack's visible screen covers an opener that is not itself on top;
    // without a stack the opener presents.
    platform::ViewController* presenter = navigation && navigation->visibleViewController()
                                              ? navigation->visibleViewController()
                                              : opener;
    presenter->presentModalViewControllerAnimated(picker, true);
    return picker;
}

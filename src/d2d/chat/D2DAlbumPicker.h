// The album picker as the chat screens open it: photo mode (the user picks a photo inside an
// album), titled "impt_type_doc", with a bordered "cancel" on the right, inside a navigation
// controller presented by the opener's navigation controller's visible screen (or the opener).
// Main thread only.
#pragma once

#include <functional>

class AlbumSelectDelegate;

namespace platform {
class NavigationController;
class ViewController;
}  // namespace platform

class D2DAlbumPicker {
public:
    // Presents the picker and answers its navigation controller; `cancel` runs on "cancel".
    // nullptr, with nothing shown, when no album picker is registered.
    static platform::NavigationController* present(platform::ViewController* opener,
                                                   AlbumSelectDelegate* delegate,
                                                   std::function<void()> cancel);
};

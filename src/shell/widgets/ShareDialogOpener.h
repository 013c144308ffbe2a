// ShareDialogOpener: the one way to open the share dialog with a picture. The dialog is made by
// its class name (the share room registers it), handed the picture and presented modally over the
// opener inside a navigation controller with a black bar. When no dialog can be made, the user is
// told so by an alert and nothing else shows. Main thread only.
#pragma once

#include <QImage>

#include <functional>

namespace platform {
class ViewController;
}

class ShareDialogOpener {
public:
    ShareDialogOpener() = delete;

    // True when the dialog was presented; `beforePresenting` runs just before that, and only then.
    static bool present(platform::ViewController* opener, const QImage& picture,
                        const std::function<void()>& beforePresenting = {});
};

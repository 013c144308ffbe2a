// The export screens as other screens reach them: by class name through the class registry (the
// editor and the album browser open the export sheet so). The composition root registers them
// once at start-up.
#pragma once

class ShareContainerScreens {
public:
    ShareContainerScreens() = delete;

    // Registers the export sheet, the share dialog, the home share panel and the nine sharers
    // under their class names.
    static void registerClasses();
};

// The album browsing screens as other screens reach them: by class name through the class
// registry (the home screen opens the photo browser). The composition root registers them once
// at start-up.
#pragma once

class AlbumBrowserScreens {
public:
    AlbumBrowserScreens() = delete;

    // Registers AlbumImageBrowserController under its class name.
    static void registerClasses();
};

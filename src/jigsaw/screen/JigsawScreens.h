// The collage screens other subsystems open by class name: the collage screen, the background
// picker and the about page.
#pragma once

class JigsawScreens {
public:
    JigsawScreens() = delete;
    static void registerClasses();
};

// The collage screen, which other subsystems open by class name (the home screen, typed as
// PhotoCollageScreen).
#pragma once

class JigsawScreens {
public:
    JigsawScreens() = delete;
    static void registerClasses();
};

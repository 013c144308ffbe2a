// The device-link screens other subsystems open by class name: the tab screen (from the home
// screen) and the peer list (made by the application's peer browser).
#pragma once

class D2DScreens {
public:
    D2DScreens() = delete;
    static void registerClasses();
};

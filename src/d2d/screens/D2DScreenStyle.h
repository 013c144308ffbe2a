// What the device-link screens share in looks: their theme pictures (folder "D2D") and the bar
// every tab shows, black with the "D2D/slt" picture, put on whenever a tab's screen is about to
// appear (the tabs share nothing else that would keep it). Main thread only.
#pragma once

#include <QImage>
#include <QString>

namespace platform {
class ViewController;
}

class D2DScreenStyle {
public:
    D2DScreenStyle() = delete;

    // The theme picture "D2D/<name>".
    static QImage picture(const QString& name);
    // Black bar with "D2D/slt" on the screen's navigation bar, when it has one.
    static void applyBar(platform::ViewController* screen);
};

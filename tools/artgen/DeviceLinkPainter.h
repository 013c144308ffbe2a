// Kind "devicelink": the device-link screens' pictures. Option art= (required):
//   pc        a desktop monitor showing a photo grid (the "PC transfer" page)
//   refresh   a round wooden button with a circular arrow
//   field     the inset white well behind a text field
//   man, woman, secret   round gender avatars (a figure, or a question mark for "not told")
//   radio     a brass radio button; its "_btn1" twin is the chosen one, with the dot lit
//   bar       the navigation bar's dark wood background
//   tabpc, tabprofile, tabwifi   tab bar stencils (white on clear: a monitor, a person's card,
//             Wi-Fi arcs); the tab bar colours them itself
#pragma once

#include "ArtPainter.h"

class DeviceLinkPainter : public ArtPainter {
public:
    QList<Option> options() const override;
    bool hasPressedTwin() const override { return true; }
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;
};

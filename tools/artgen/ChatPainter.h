// Kind "chat": the device-link chat's speech bubbles and avatars. Options:
// part=bubble|avatar (required), side=own|peer (bubble: the tail at the bottom right or left;
// the stretchable middle is left plain), person=man|woman (avatar), fill=COLOUR.
#pragma once

#include "ArtPainter.h"

class ChatPainter : public ArtPainter {
public:
    QList<Option> options() const override;
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;

private:
    static void paintBubble(QPainter& p, const ArtItem& item);
    static void paintAvatar(QPainter& p, const ArtItem& item);
};

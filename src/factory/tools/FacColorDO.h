// FacColorDO: one palette colour of the brush tools: red, green and blue on a 0 to 255 scale
// and alpha from 0 to 1, as the palettes store them.
#pragma once

#include <QColor>

class FacColorDO {
public:
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;

    static FacColorDO facColorWithRedGreenBlueAlpha(float red, float green, float blue,
                                                    float alpha) {
        return FacColorDO{red, green, blue, alpha};
    }
    // The platform colour (red / 255, green / 255, blue / 255, alpha).
    QColor color() const { return QColor::fromRgbF(red / 255, green / 255, blue / 255, alpha); }

    friend bool operator==(const FacColorDO&, const FacColorDO&) = default;
};

// OverlayFontList: the font families offered for text overlays. Only families that write Latin
// script and are not symbol or private fonts are listed, DejaVu Sans first (it is always
// installed and covers the most text), then the rest in the system's order. Main thread only.
#pragma once

#include <QStringList>

class OverlayFontList {
public:
    static constexpr const char* kFirstFamily = "DejaVu Sans";

    // Read once and kept.
    static const QStringList& families();
    // The family a new text overlay starts with.
    static QString firstFamily();
    // The curated list from the machine's families.
    static QStringList curate(const QStringList& systemFamilies);
};

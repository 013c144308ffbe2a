// Seeded value noise for the textures: the same seed gives the same picture on every build.
#pragma once

#include <QtGlobal>

class Noise {
public:
    explicit Noise(quint32 seed) : seed_(seed) {}

    // Smooth noise in [0, 1], one lattice cell per unit.
    double value(double x, double y) const;
    // Sum of octaves, each twice as fine and half as strong; in [0, 1].
    double fbm(double x, double y, int octaves) const;
    // Uncorrelated noise in [0, 1] per integer cell (fibres, speckles).
    double cell(int x, int y) const;

    static quint32 mix(quint32 a, quint32 b);

private:
    quint32 seed_;
};

/*
 * Builds deterministic noise from the seed alone: mix hashes words, cell turns a hashed lattice
 * point into a number, value interpolates cells smoothly, and fbm sums several value layers.
 */
#include "Noise.h"

#include <cmath>

quint32 Noise::mix(quint32 a, quint32 b) {
    // A 32-bit avalanche (murmur3's finaliser) over both words.
    quint32 h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

double Noise::cell(int x, int y) const {
    const quint32 h = mix(mix(seed_, static_cast<quint32>(x)), static_cast<quint32>(y));
    // Only the low 24 bits are kept, and dividing by their maximum gives a value from 0 to 1
    // inclusive.
    return (h & 0xFFFFFFu) / double(0xFFFFFF);
}

double Noise::value(double x, double y) const {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    double tx = x - fx;
    double ty = y - fy;
    // The smoothstep curve flattens the blend near lattice points. For example, t = 0.5 stays 0.5,
    // while t = 0.1 becomes 0.028.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = cell(ix, iy);
    const double b = cell(ix + 1, iy);
    const double c = cell(ix, iy + 1);
    const double d = cell(ix + 1, iy + 1);
    // This is a bilinear blend: it lerps along x on both rows, then lerps between the rows along
    // y.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double Noise::fbm(double x, double y, int octaves) const {
    double sum = 0;
    double weight = 0;
    double amplitude = 1;
    for (int i = 0; i < octaves; ++i) {
        // Each octave is shifted so the lattices do not line up.
        sum += amplitude * value(x + i * 17.31, y - i * 9.17);
        weight += amplitude;
        amplitude *= 0.5;
        x *= 2.03;
        y *= 2.03;
    }
    // Dividing by the summed amplitudes keeps the result in [0, 1]. For example, 3 octaves sum
    // weights 1 + 0.5 + 0.25 = 1.75.
    return sum / weight;
}

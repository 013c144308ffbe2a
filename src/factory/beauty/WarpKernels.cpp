#include "factory/beauty/WarpKernels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Touch points turned into pixels stay far below this; anything beyond is no place in a picture.
constexpr float kFarthest = 1.0e7f;

bool sameShape(const ConstPixelRows& committed, const PixelRows& work) {
    return !committed.empty() && !work.empty() && committed.channels == 4 && work.channels == 4 &&
           committed.width == work.width && committed.height == work.height;
}

bool isNear(WarpPoint point) {
    return std::abs(point.x) < kFarthest && std::abs(point.y) < kFarthest;
}

// Half-open: 0 <= x < width and 0 <= y < height. False for a point with no number in it.
bool inside(WarpPoint point, float width, float height) {
    return point.x >= 0 && point.x < width && point.y >= 0 && point.y < height;
}

std::uint32_t wordAt(const uchar* row, long x) {
    std::uint32_t word = 0;
    std::memcpy(&word, row + x * 4, sizeof word);
    return word;
}

#if defined(__SSE2__)
// The bytes of the pixel pair at `pair` (8 bytes), each as a float: the first pixel's four
// bytes in `first`, the second's in `second`.
inline void pairBytes(const uchar* pair, __m128& first, __m128& second) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i words =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair)), zero);
    first = _mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero));
    second = _mm_cvtepi32_ps(_mm_unpackhi_epi16(words, zero));
}

// The four weighted sums of one sample (below), the weights in every lane.
inline __m128 weightedSum(const uchar* top, const uchar* bottom, __m128 x, __m128 notX, __m128 y,
                          __m128 notY) {
    __m128 p00, p10, p01, p11;
    pairBytes(top, p00, p10);
    pairBytes(bottom, p01, p11);
    __m128 sum = _mm_mul_ps(_mm_mul_ps(p00, notX), notY);
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_mul_ps(p01, notX), y));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_mul_ps(p10, x), notY));
    return _mm_add_ps(sum, _mm_mul_ps(_mm_mul_ps(p11, x), y));
}
#endif

// Each byte of four neighbours weighted by its distance from the sample, truncated: byte(x0, y0)
// (1 - fx)(1 - fy) + byte(x0, y1)(1 - fx) fy + byte(x1, y0) fx (1 - fy) + byte(x1, y1) fx fy, in
// this order of single-precision operations. `top` holds the pixels (x0, y0) and (x1, y0) side
// by side, `bottom` (x0, y1) and (x1, y1). The four bytes of a pixel go side by side where the
// processor can, with the same operations on each.
std::uint32_t interpolated(const uchar* top, const uchar* bottom, float fx, float fy) {
#if defined(__SSE2__)
    const __m128 sum = weightedSum(top, bottom, _mm_set1_ps(fx), _mm_set1_ps(1 - fx),
                                   _mm_set1_ps(fy), _mm_set1_ps(1 - fy));
    // Every sum lies in [0, 256): truncated, it fits a byte as it is.
    __m128i bytes = _mm_cvttps_epi32(sum);
    bytes = _mm_packs_epi32(bytes, bytes);
    return std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(bytes, bytes)));
#else
    uchar bytes[4];
    for (int b = 0; b < 4; ++b) {
        const float value = float(top[b]) * (1 - fx) * (1 - fy) + float(bottom[b]) * (1 - fx) * fy +
                            float(top[4 + b]) * fx * (1 - fy) + float(bottom[4 + b]) * fx * fy;
        bytes[b] = uchar(int(value) & 0xFF);
    }
    std::uint32_t result = 0;
    std::memcpy(&result, bytes, sizeof result);
    return result;
#endif
}

// The bilinear sample of a picture at a point inside it.
class Sampler {
public:
    explicit Sampler(const ConstPixelRows& pixels) : m_pixels(pixels) {}

    std::uint32_t at(WarpPoint s) const {
        // Floor, as the truncation less one below zero.
        long x0 = long(s.x);
        if (float(x0) > s.x) {
            --x0;
        }
        long y0 = long(s.y);
        if (float(y0) > s.y) {
            --y0;
        }
        return atCell(x0, y0, s.x - float(x0), s.y - float(y0));
    }

    // The sample in the cell whose top left pixel is (x0, y0), at (fx, fy) within it.
    std::uint32_t atCell(long x0, long y0, float fx, float fy) const {
        if (x0 >= 0 && x0 < long(m_pixels.width) - 1 && y0 >= 0 && y0 < long(m_pixels.height) - 1) {
            const uchar* top = m_pixels.row(int(y0)) + x0 * 4;
            return interpolated(top, top + m_pixels.stride, fx, fy);
        }
        // At the edge: neighbours beyond it are the edge pixels.
        const std::uint32_t top[2] = {WarpKernels::Pixels_Bound(m_pixels, x0, y0),
                                      WarpKernels::Pixels_Bound(m_pixels, x0 + 1, y0)};
        const std::uint32_t bottom[2] = {WarpKernels::Pixels_Bound(m_pixels, x0, y0 + 1),
                                         WarpKernels::Pixels_Bound(m_pixels, x0 + 1, y0 + 1)};
        return interpolated(reinterpret_cast<const uchar*>(top),
                            reinterpret_cast<const uchar*>(bottom), fx, fy);
    }

    // The first byte of the cell (x0, y0), which lies inside the picture, and the row stride.
    const uchar* cell(long x0, long y0) const { return m_pixels.row(int(y0)) + x0 * 4; }
    qsizetype stride() const { return m_pixels.stride; }

private:
    ConstPixelRows m_pixels;
};

void put(const PixelRows& pixels, int x, int y, std::uint32_t word) {
    std::memcpy(pixels.row(y) + qsizetype(x) * 4, &word, sizeof word);
}

// The rectangle of pixels a step wrote to.
class Written {
public:
    void add(int x, int y) {
        m_left = std::min(m_left, x);
        m_top = std::min(m_top, y);
        m_right = std::max(m_right, x);
        m_bottom = std::max(m_bottom, y);
    }
    QRect rect() const {
        return m_left > m_right ? QRect() : QRect(QPoint(m_left, m_top), QPoint(m_right, m_bottom));
    }

private:
    int m_left = INT_MAX;
    int m_top = INT_MAX;
    int m_right = INT_MIN;
    int m_bottom = INT_MIN;
};

// The disc's pixels (offsets i, j in [-radius, radius) with i^2 + j^2 < radius^2) on row i are
// those with |j| <= the answer, which is -1 when the row has none.
int discHalfWidth(int i, int radius) {
    const long room = long(radius) * radius - long(i) * i;
    if (room <= 0) {
        return -1;
    }
    long half = long(std::sqrt(double(room)));
    while (half * half >= room) {
        --half;
    }
    while ((half + 1) * (half + 1) < room) {
        ++half;
    }
    return int(std::min(half, long(radius) - 1));
}

// Offsets o in [-radius, radius) with 0 <= base + o < size; empty when there are none.
std::pair<int, int> offsetsInside(int base, int radius, int size) {
    return {std::max(-radius, -base), std::min(radius - 1, size - 1 - base)};
}

#if defined(__SSE2__)
// The weighted sums of the sample in lane L, its cell inside the picture.
template <int L>
__m128 lane(const Sampler& sampler, const std::int32_t* xs, const std::int32_t* ys, __m128 x,
            __m128 notX, __m128 y, __m128 notY) {
    constexpr int kAll = _MM_SHUFFLE(L, L, L, L);
    const uchar* top = sampler.cell(xs[L], ys[L]);
    return weightedSum(top, top + sampler.stride(), _mm_shuffle_ps(x, x, kAll),
                       _mm_shuffle_ps(notX, notX, kAll), _mm_shuffle_ps(y, y, kAll),
                       _mm_shuffle_ps(notY, notY, kAll));
}
#endif

// One row of a push step: pixels (lx + j, y) for j in [first, last], written with the committed
// picture's sample at their push points. Where the processor can, four pixels go at once: the
// same single-precision operations in four lanes, so the result is the same to the bit.
void pushRow(const Sampler& sampler, const PixelRows& work, int y, int lx, int first, int last,
             WarpPoint current, WarpPoint anchor, float radius, Written& written) {
    const float width = float(work.width);
    const float height = float(work.height);
    int j = first;
#if defined(__SSE2__)
    const __m128 cx = _mm_set1_ps(current.x);
    const __m128 pushX = _mm_set1_ps(anchor.x - current.x);
    const __m128 pushY = _mm_set1_ps(anchor.y - current.y);
    const float dy = float(y) - current.y;
    const __m128 dy2 = _mm_set1_ps(dy * dy);
    const __m128 py = _mm_set1_ps(float(y));
    const __m128 r = _mm_set1_ps(radius);
    const __m128 zero = _mm_setzero_ps();
    const __m128 right = _mm_set1_ps(width);
    const __m128 bottom = _mm_set1_ps(height);
    const __m128 one = _mm_set1_ps(1);
    const __m128i minusOne = _mm_set1_epi32(-1);
    const __m128i lastX = _mm_set1_epi32(work.width - 1);
    const __m128i lastY = _mm_set1_epi32(work.height - 1);
    for (; j + 3 <= last; j += 4) {
        const __m128 px =
            _mm_cvtepi32_ps(_mm_setr_epi32(lx + j, lx + j + 1, lx + j + 2, lx + j + 3));
        const __m128 dx = _mm_sub_ps(px, cx);
        const __m128 d = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), dy2));
        const __m128 k = _mm_div_ps(_mm_sub_ps(r, d), r);
        const __m128 sx = _mm_add_ps(px, _mm_mul_ps(pushX, k));
        const __m128 sy = _mm_add_ps(py, _mm_mul_ps(pushY, k));
        const int within = _mm_movemask_ps(
            _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(sx, zero), _mm_cmplt_ps(sx, right)),
                       _mm_and_ps(_mm_cmpge_ps(sy, zero), _mm_cmplt_ps(sy, bottom))));
        if (within == 0) {
            continue;
        }
        // Floor: the truncation, less one where it lies above the point.
        __m128i x0 = _mm_cvttps_epi32(sx);
        x0 = _mm_add_epi32(x0, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(x0), sx)));
        __m128i y0 = _mm_cvttps_epi32(sy);
        y0 = _mm_add_epi32(y0, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(y0), sy)));
        const __m128 fx = _mm_sub_ps(sx, _mm_cvtepi32_ps(x0));
        const __m128 fy = _mm_sub_ps(sy, _mm_cvtepi32_ps(y0));
        alignas(16) std::int32_t xs[4];
        alignas(16) std::int32_t ys[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(xs), x0);
        _mm_store_si128(reinterpret_cast<__m128i*>(ys), y0);
        const __m128i interior =
            _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(x0, minusOne), _mm_cmplt_epi32(x0, lastX)),
                          _mm_and_si128(_mm_cmpgt_epi32(y0, minusOne), _mm_cmplt_epi32(y0, lastY)));
        if (within == 0xF && _mm_movemask_epi8(interior) == 0xFFFF) {
            // The common case: four samples inside the picture, written side by side.
            const __m128 notX = _mm_sub_ps(one, fx);
            const __m128 notY = _mm_sub_ps(one, fy);
            const __m128i first =
                _mm_packs_epi32(_mm_cvttps_epi32(lane<0>(sampler, xs, ys, fx, notX, fy, notY)),
                                _mm_cvttps_epi32(lane<1>(sampler, xs, ys, fx, notX, fy, notY)));
            const __m128i second =
                _mm_packs_epi32(_mm_cvttps_epi32(lane<2>(sampler, xs, ys, fx, notX, fy, notY)),
                                _mm_cvttps_epi32(lane<3>(sampler, xs, ys, fx, notX, fy, notY)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(work.row(y) + qsizetype(lx + j) * 4),
                             _mm_packus_epi16(first, second));
            written.add(lx + j, y);
            written.add(lx + j + 3, y);
            continue;
        }
        alignas(16) float fxs[4];
        alignas(16) float fys[4];
        _mm_store_ps(fxs, fx);
        _mm_store_ps(fys, fy);
        for (int lane = 0; lane < 4; ++lane) {
            if ((within & (1 << lane)) != 0) {
                put(work, lx + j + lane, y,
                    sampler.atCell(xs[lane], ys[lane], fxs[lane], fys[lane]));
                written.add(lx + j + lane, y);
            }
        }
    }
#endif
    for (; j <= last; ++j) {
        const WarpPoint p(float(lx + j), float(y));
        const WarpPoint s =
            WarpKernels::warpingFunctionEndPointCurrentPointR(current, anchor, p, radius);
        if (inside(s, width, height)) {
            put(work, lx + j, y, sampler.at(s));
            written.add(lx + j, y);
        }
    }
}

}  // namespace

namespace WarpKernels {

std::uint32_t Pixels_Bound(ConstPixelRows pixels, long x, long y) {
    if (pixels.empty()) {
        return 0;
    }
    return wordAt(pixels.row(int(std::clamp(y, 0L, long(pixels.height) - 1))),
                  std::clamp(x, 0L, long(pixels.width) - 1));
}

void Bilinear0(ConstPixelRows source, WarpPoint s, WarpPoint p, PixelRows destination) {
    put(destination, int(p.x), int(p.y), Sampler(source).at(s));
}

WarpPoint warpingFunctionEndPointCurrentPointR(WarpPoint current, WarpPoint anchor, WarpPoint p,
                                               float radius) {
    const float dx = p.x - current.x;
    const float dy = p.y - current.y;
    const float k = (radius - std::sqrt(dx * dx + dy * dy)) / radius;
    return {p.x + (anchor.x - current.x) * k, p.y + (anchor.y - current.y) * k};
}

QRect pushStep(ConstPixelRows committed, PixelRows work, WarpPoint last, WarpPoint current,
               WarpPoint anchor, int radius) {
    if (radius <= 0 || !sameShape(committed, work) || !isNear(last)) {
        return {};
    }
    const float r = float(radius);
    const Sampler sampler(committed);
    // The disc lies about the last point truncated toward zero.
    const int lx = int(last.x);
    const int ly = int(last.y);
    const auto [firstRow, lastRow] = offsetsInside(ly, radius, work.height);
    const auto [firstColumn, lastColumn] = offsetsInside(lx, radius, work.width);
    Written written;
    for (int i = firstRow; i <= lastRow; ++i) {
        const int half = discHalfWidth(i, radius);
        pushRow(sampler, work, ly + i, lx, std::max(firstColumn, -half), std::min(lastColumn, half),
                current, anchor, r, written);
    }
    return written.rect();
}

std::optional<WarpPoint> warpingFunctionCurrentPointR(WarpPoint centre, WarpPoint p, int radius) {
    const float dx = p.x - centre.x;
    const float dy = p.y - centre.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d == 0) {
        return std::nullopt;
    }
    const float m = float(double(d) * 0.2 * (1.0 - double(d / float(radius))));
    return WarpPoint(p.x - dx * m / d, p.y - dy * m / d);
}

QRect bulgeStep(ConstPixelRows committed, PixelRows work, WarpPoint centre, int radius) {
    if (radius <= 0 || !sameShape(committed, work) || !isNear(centre)) {
        return {};
    }
    const float width = float(work.width);
    const float height = float(work.height);
    const Sampler sampler(committed);
    // Rows and columns whose pixel can lie in the picture; the exact test is the float one below.
    const auto [firstRow, lastRow] =
        offsetsInside(int(std::floor(centre.y)), radius + 1, work.height + 1);
    const auto [firstColumn, lastColumn] =
        offsetsInside(int(std::floor(centre.x)), radius + 1, work.width + 1);
    Written written;
    for (int i = std::max(firstRow, -radius); i <= std::min(lastRow, radius - 1); ++i) {
        const int half = discHalfWidth(i, radius);
        for (int j = std::max(firstColumn, -half); j <= std::min(lastColumn, half); ++j) {
            // The centre keeps its fractions, so the disc's pixels do too.
            const WarpPoint p(centre.x + float(j), centre.y + float(i));
            if (!inside(p, width, height)) {
                continue;
            }
            const std::optional<WarpPoint> s = warpingFunctionCurrentPointR(centre, p, radius);
            if (!s || !inside(*s, width, height)) {
                continue;
            }
            put(work, int(p.x), int(p.y), sampler.at(*s));
            written.add(int(p.x), int(p.y));
        }
    }
    return written.rect();
}

}  // namespace WarpKernels

// Pixel memory for the effects' results and working canvases. A large picture's memory is handed
// back to a small pool when its last QImage goes, and the next picture of a size that fits takes
// it again: a fresh block costs a page fault per 4 KB on first touch, which for a 4000 x 3000
// picture costs far more than the effect itself. Large blocks are asked for as huge pages, so even
// a fresh one faults rarely.
//
// The pool keeps at most a few blocks (kEffectPoolBytes in all); a block nobody takes is freed
// when a newer one pushes it out. Images from here are ordinary QImages to their users (copies
// share, writes to a shared copy detach); their memory is returned by their cleanup function,
// on whatever thread drops the last copy. Safe on any thread.
#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>

inline constexpr std::size_t kEffectPoolBytes = std::size_t(128) * 1024 * 1024;

// A new image of `size` and `format`, its contents undefined (fill or overwrite every pixel).
// Small pictures get ordinary QImage memory. Null image when a side is not positive or memory
// runs out.
[[nodiscard]] QImage newEffectImage(QSize size, QImage::Format format);

// The bytes the pool keeps for reuse now (for tests).
[[nodiscard]] std::size_t effectPoolBytes();

// The transform of a touch gesture, as a pure function of where the fingers started and where
// they are now.
//
// One finger gives the translation from its start to its current point. Two or more give the
// similarity (uniform scale, turn and shift) that carries the first two fingers' start points
// exactly onto their current points; further fingers do not count. Points are relative to the
// centre of the view being transformed, because a view's transform acts about its centre: the
// result, applied after the view's transform at the start, keeps the points under the fingers
// under them. Two start points closer than sqrt(kCoincidentSquared) give only the first
// finger's translation. Computed in double precision, rounded to 32-bit floats.
#pragma once

#include <QPointF>
#include <QTransform>

#include <span>

struct MTTouchTrack {
    QPointF start;    // where the finger was when tracking (last) began
    QPointF current;  // where it is now
};

inline constexpr double kCoincidentSquared = 0.1;

// `tracks` in tracking order (the first two count); `center` is the transformed view's centre
// in the same coordinates as the points. No tracks give the identity.
[[nodiscard]] QTransform transformForTouchTracks(std::span<const MTTouchTrack> tracks,
                                                 const QPointF& center);

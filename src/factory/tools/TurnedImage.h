// The rotate tool's render: a picture turned by a multiple of a quarter turn and mirrored, made by
// moving pixels (no resampling), so the result is lossless and has the picture's full resolution.
//
// The turn and mirrors are composed as the tool draws them: the canvas's mirror (in the canvas's
// own axes, see mirrorScaleForTurn) applied after the turn, the turn clockwise on screen for
// positive angles. Pure and re-entrant; the input is never changed.
#pragma once

#include <QImage>
#include <QPoint>

// The mirror the canvas applies for the tool's state: (-1, -1) with both flags, and for a single
// flag the axis that is the picture's own (exchanged at a quarter turn).
[[nodiscard]] QPoint mirrorScaleForTurn(int angleDegrees, bool isUpDown, bool isLeftRight);

// A new picture: `image` turned by `angleDegrees` (-180, -90, 0, 90 or 180; others are taken to
// the nearest quarter turn), then mirrored. Width and height are exchanged at a quarter turn.
// The pixel format is kept when it has 32 bits per pixel, else the result is premultiplied ARGB.
// Null for a null input.
[[nodiscard]] QImage turnedImage(const QImage& image, int angleDegrees, bool isUpDown,
                                 bool isLeftRight);

#include "jigsaw/canvas/MTGesture.h"

namespace {

double toFloat(double value) {
    // Through memory, so that no optimiser drops the narrowing.
    volatile float narrowed = static_cast<float>(value);
    return narrowed;
}

// The platform keeps transforms as 32-bit floats; so do we, so a gesture replays identically.
QTransform roundedToFloat(double a, double b, double c, double d, double tx, double ty) {
    return QTransform(toFloat(a), toFloat(b), toFloat(c), toFloat(d), toFloat(tx), toFloat(ty));
}

}  // namespace

QTransform transformForTouchTracks(std::span<const MTTouchTrack> tracks, const QPointF& center) {
    if (tracks.empty()) {
        return QTransform();
    }
    if (tracks.size() == 1) {
        const QPointF shift = tracks[0].current - tracks[0].start;
        return roundedToFloat(1, 0, 0, 1, shift.x(), shift.y());
    }
    const QPointF s1 = tracks[0].start - center;
    const QPointF s2 = tracks[1].start - center;
    const QPointF p1 = tracks[0].current - center;
    const QPointF p2 = tracks[1].current - center;
    const double dx = s1.x() - s2.x(), dy = s1.y() - s2.y();
    const double fx = p1.x() - p2.x(), fy = p1.y() - p2.y();
    const double det = dx * dx + dy * dy;
    if (det < kCoincidentSquared) {
        const QPointF shift = p1 - s1;
        return roundedToFloat(1, 0, 0, 1, shift.x(), shift.y());
    }
    // x' = a x + c y + tx, y' = b x + d y + ty, with a = d and c = -b.
    const double a = (dx * fx + dy * fy) / det;
    const double b = (dx * fy - dy * fx) / det;
    const double c = -b;
    const double d = a;
    const double tx = p1.x() - (a * s1.x() + c * s1.y());
    const double ty = p1.y() - (b * s1.x() + d * s1.y());
    return roundedToFloat(a, b, c, d, tx, ty);
}

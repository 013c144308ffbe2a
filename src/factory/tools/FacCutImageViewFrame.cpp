// Kept whole past 600 lines: the crop frame's drawing and its handle drags share one geometry.
#include "factory/tools/FacCutImageViewFrame.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "factory/editor/TapGestureMachine.h"
#include "shell/image/Geometry.h"
#include "shell/image/ImageData.h"

namespace {

// Half-width of the band on each side of an edge that grabs that edge. It sets the 4×4 grid of
// points in initClipPointsBsize.
constexpr float kReach = FacCutImageViewFrame::kHandleReach;
// A turn handle is a 36-point square centred 36 points beyond the middle of its side.
constexpr float kHandleNear = 18;
// kHandleFar − kHandleNear = 36 points, the handle's side.
constexpr float kHandleFar = 54;

// Width / height of the fixed proportions 0..6.
constexpr std::array<float, 7> kRatios = {1.0f,      0.6666667f, 1.5f,     0.75f,
                                          1.333333f, 0.5625f,    1.777778f};

// The test runs in float, because InsidePolygon takes float coordinates.
bool inside(const FacCutImageViewFrame::Quad& quad, const QPointF& p) {
    return InsidePolygon(quad.data(), int(quad.size()), float(p.x()), float(p.y())) != 0;
}

FacCutImageViewFrame::Quad square(const QPointF& a, const QPointF& b, const QPointF& c,
                                  const QPointF& d) {
    return {a, b, c, d};
}

// How far from exact a cut's placement may be and still be taken as exact: no pixel moves by
// this much.
constexpr double kNegligiblePixels = 1e-3;

// The turn a cut draws with, counter-clockwise on screen.
struct CutTurn {
    double degrees = 0;
    double cosine = 1;
    double sine = 0;
    // A whole number of quarter turns, exactly: cosine and sine are whole numbers.
    bool quarter = true;
};

// The frame's turn is a float, so a quarter turn is never exactly one; within what moves no pixel
// of the picture (all within `reach` of the turn's centre) by kNegligiblePixels it is taken as
// exact.
CutTurn cutTurn(float angle, double reach) {
    // The angle is rounded to the nearest quarter turn. For example, π/2 + 1e-8 with reach 5000 is
    // off by 5e-5 pixels, under kNegligiblePixels, so it counts as exactly 90°.
    constexpr double kQuarter = std::numbers::pi / 2;
    const double quarters = std::round(double(angle) / kQuarter);
    // The arc the gap sweeps at the farthest pixel decides: 1e-3 pixels or more means real trig
    // values at the exact angle.
    if (std::abs(double(angle) - quarters * kQuarter) * reach >= kNegligiblePixels) {
        return {double(angle) * 180.0 / std::numbers::pi, std::cos(double(angle)),
                std::sin(double(angle)), false};
    }
    static constexpr int kCosines[] = {1, 0, -1, 0};
    static constexpr int kSines[] = {0, 1, 0, -1};
    // Wraps negative counts. With quarters = −1, fmod gives −1, and (−1 % 4 + 4) % 4 = 3, so the
    // turn is 270°, with cosine 0 and sine −1.
    const int turn = ((static_cast<int>(std::fmod(quarters, 4.0)) % 4) + 4) % 4;
    return {90.0 * turn, double(kCosines[turn]), double(kSines[turn]), true};
}

// Used to decide whether a placement offset lands on whole pixels.
bool isWhole(double value) {
    return std::abs(value - std::round(value)) < 1e-6;
}

// The frame's size and centre are measured from its turned corners in floats, so a frame of 80
// points turned a quarter is 79.99999 points wide: a value that close to a whole number of pixels
// is that number.
double withoutTurnNoise(double pixels) {
    // For example, 79.99999 becomes 80, while 79.5 is left as it is.
    const double whole = std::round(pixels);
    return std::abs(pixels - whole) < kNegligiblePixels ? whole : pixels;
}

}  // namespace

// Where the cut lies in the picture (pixels, y upward from the picture's bottom), before and
// after trimming it to the picture.
struct FacCutImageViewFrame::CutPlan {
    // Cut width, height and centre in picture pixels, as the frame gives them.
    double cw0 = 0, ch0 = 0, px0 = 0, py0 = 0;  // untrimmed
    // The same after drawCut trims away any part reaching past the picture. planCut sets these
    // equal to the untrimmed values.
    double cw = 0, ch = 0, px = 0, py = 0;      // trimmed
    // The picture's extent about the cut centre along the frame's turned axes; any side past these
    // extents is trimmed.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Picture pixels per view point, horizontally and vertically.
    double kx = 0, ky = 0;
    CutTurn turn;
    // False when there is no picture or the picture rectangle is empty; callers then give no cut.
    bool valid = false;
};

FacCutImageViewFrame::FacCutImageViewFrame(const QSizeF& viewSize) : m_viewSize(viewSize) {
    initialize();
}

void FacCutImageViewFrame::initialize() {
    m_showGrid = true;
    m_clipFrameAngle = 0;
    m_lockProportion = false;
    // Half the view about its centre, kept on the shown picture: a frame reaching past the
    // picture would offer to cut what is not there.
    QRectF opening(QPointF(m_viewSize.width() / 4, m_viewSize.height() / 4), m_viewSize / 2);
    const QRectF onPicture = opening.intersected(m_backGroundRect);
    if (!onPicture.isEmpty()) {
        opening = onPicture;
    }
    initClipPointsBsize(fromScreen(opening.center()), opening.size());
    // Free proportion starts at the view's width to height ratio, or 1 for a zero-height view.
    m_whproportion = m_viewSize.height() > 0 ? float(m_viewSize.width() / m_viewSize.height()) : 1;
    m_currentState = kIdle;
    // −1 means no turn handle is held.
    m_currentRotateCDirect = -1;
}

QPointF FacCutImageViewFrame::axisOffset(qreal u, qreal v) const {
    const qreal c = std::cos(m_clipFrameAngle);
    const qreal s = std::sin(m_clipFrameAngle);
    // Turns (u, v) by the frame angle, giving a view-space offset along the frame's axes.
    return {u * c - v * s, u * s + v * c};
}

// Rebuilds the whole frame at the current angle: corners, drag grid and turn handles. It must run
// again whenever the size changes wholesale.
void FacCutImageViewFrame::initClipPointsBsize(const QPointF& centre, const QSizeF& size) {
    m_centerPoint = centre;
    const qreal w = size.width();
    const qreal h = size.height();
    m_clipFrameWidth = float(w);
    m_clipFrameHeight = float(h);
    auto at = [&](qreal u, qreal v) { return centre + axisOffset(u, v); };

    // Corners in order: 0 and 1 at v = −h/2, 2 and 3 at v = +h/2, with 0 and 3 at u = −w/2.
    m_cornerPoint = {at(-w / 2, -h / 2), at(w / 2, -h / 2), at(w / 2, h / 2), at(-w / 2, h / 2)};
    // Each side gets two lines kReach either side of it, so the 4×4 grid splits the frame into a
    // centre, four side bands and four corner squares.
    const std::array<qreal, 4> us = {-w / 2 - kReach, -w / 2 + kReach, w / 2 - kReach,
                                     w / 2 + kReach};
    const std::array<qreal, 4> vs = {-h / 2 - kReach, -h / 2 + kReach, h / 2 - kReach,
                                     h / 2 + kReach};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            m_pointL[row][column] = at(us[column], vs[row]);
        }
    }
    auto handle = [&](qreal u0, qreal v0, qreal u1, qreal v1) {
        return square(at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1));
    };
    // Turn handles in order: 0 beyond v = +h/2, 1 beyond v = −h/2, 2 left and 3 right. Each sits
    // on the middle of its side.
    m_rotateClipFramePoints = {
        handle(-kHandleNear, h / 2 + kHandleNear, kHandleNear, h / 2 + kHandleFar),
        handle(-kHandleNear, -h / 2 - kHandleFar, kHandleNear, -h / 2 - kHandleNear),
        handle(-w / 2 - kHandleFar, -kHandleNear, -w / 2 - kHandleNear, kHandleNear),
        handle(w / 2 + kHandleNear, -kHandleNear, w / 2 + kHandleFar, kHandleNear),
    };
    // Width and height are measured back from the turned corners, so they carry the float noise
    // that withoutTurnNoise removes.
    updateClipPoints();
}

void FacCutImageViewFrame::updateClipPoints() {
    m_clipFrameWidth = measuredWidth();
    m_clipFrameHeight = measuredHeight();
    const auto& p = m_pointL;
    // m_outer spans the outermost grid points, so touches up to kReach outside the outline still
    // grab the frame.
    m_outer = square(p[0][0], p[0][3], p[3][3], p[3][0]);
    m_center = square(p[1][1], p[1][2], p[2][2], p[2][1]);
    m_up = square(p[0][1], p[0][2], p[1][2], p[1][1]);
    m_down = square(p[2][1], p[2][2], p[3][2], p[3][1]);
    m_left = square(p[1][0], p[1][1], p[2][1], p[2][0]);
    m_right = square(p[1][2], p[1][3], p[2][3], p[2][2]);
    m_leftUp = square(p[0][0], p[0][1], p[1][1], p[1][0]);
    m_rightUp = square(p[0][2], p[0][3], p[1][3], p[1][2]);
    m_leftDown = square(p[2][0], p[2][1], p[3][1], p[3][0]);
    m_rightDown = square(p[2][2], p[2][3], p[3][3], p[3][2]);
    // The centre is the midpoint of the diagonal, so side drags, which move only some corners,
    // move it as well.
    m_centerPoint = midpointBetweenPoints(m_cornerPoint[0], m_cornerPoint[2]);
}

float FacCutImageViewFrame::measuredWidth() const {
    return float(QLineF(m_cornerPoint[0], m_cornerPoint[1]).length());
}

float FacCutImageViewFrame::measuredHeight() const {
    return float(QLineF(m_cornerPoint[0], m_cornerPoint[3]).length());
}

// Moves the points, not the hit quads; updateClipPoints rebuilds those.
void FacCutImageViewFrame::moveAll(const QPointF& by) {
    for (QPointF& p : m_cornerPoint) {
        p += by;
    }
    for (Quad& handle : m_rotateClipFramePoints) {
        for (QPointF& p : handle) {
            p += by;
        }
    }
    for (Quad& row : m_pointL) {
        for (QPointF& p : row) {
            p += by;
        }
    }
}

void FacCutImageViewFrame::updateClipPointsWithCenter(const QPointF& point) {
    moveAll(point - m_centerPoint);
    m_centerPoint = point;
}

// Turns about the current centre. The caller updates m_clipFrameAngle, because axisOffset and the
// scale steps read it.
void FacCutImageViewFrame::turnAllBy(float angle) {
    const QPointF centre = m_centerPoint;
    auto turn = [&](QPointF& p) { p = getRotatedPoint(centre, p, angle); };
    std::for_each(m_cornerPoint.begin(), m_cornerPoint.end(), turn);
    for (Quad& handle : m_rotateClipFramePoints) {
        std::for_each(handle.begin(), handle.end(), turn);
    }
    for (Quad& row : m_pointL) {
        std::for_each(row.begin(), row.end(), turn);
    }
}

void FacCutImageViewFrame::scaleUp(float a) {
    // −a times the frame's v axis, so a positive a carries the v = −h/2 side outward.
    const QPointF d(a * std::sin(m_clipFrameAngle), -a * std::cos(m_clipFrameAngle));
    m_cornerPoint[0] += d;
    m_cornerPoint[1] += d;
    for (int row : {0, 1}) {
        for (QPointF& p : m_pointL[row]) {
            p += d;
        }
    }
    // The handle beyond that side moves with it fully. The left and right handles move half as
    // far, so they stay on their sides' middles.
    for (QPointF& p : m_rotateClipFramePoints[1]) {
        p += d;
    }
    for (int handle : {2, 3}) {
        for (QPointF& p : m_rotateClipFramePoints[handle]) {
            p += d / 2;
        }
    }
}

// The same step as scaleUp applied to the v = +h/2 side, so here a positive a moves it inward and
// shrinks the frame.
void FacCutImageViewFrame::scaleDown(float a) {
    const QPointF d(a * std::sin(m_clipFrameAngle), -a * std::cos(m_clipFrameAngle));
    m_cornerPoint[2] += d;
    m_cornerPoint[3] += d;
    for (int row : {2, 3}) {
        for (QPointF& p : m_pointL[row]) {
            p += d;
        }
    }
    for (QPointF& p : m_rotateClipFramePoints[0]) {
        p += d;
    }
    for (int handle : {2, 3}) {
        for (QPointF& p : m_rotateClipFramePoints[handle]) {
            p += d / 2;
        }
    }
}

// Along the u axis, so a positive a moves the u = −w/2 side inward. Handles 0 and 1 follow by
// half.
void FacCutImageViewFrame::scaleLeft(float a) {
    const QPointF d(a * std::cos(m_clipFrameAngle), a * std::sin(m_clipFrameAngle));
    m_cornerPoint[0] += d;
    m_cornerPoint[3] += d;
    for (Quad& row : m_pointL) {
        row[0] += d;
        row[1] += d;
    }
    for (QPointF& p : m_rotateClipFramePoints[2]) {
        p += d;
    }
    for (int handle : {0, 1}) {
        for (QPointF& p : m_rotateClipFramePoints[handle]) {
            p += d / 2;
        }
    }
}

// Along the u axis, so a positive a moves the u = +w/2 side outward.
void FacCutImageViewFrame::scaleRight(float a) {
    const QPointF d(a * std::cos(m_clipFrameAngle), a * std::sin(m_clipFrameAngle));
    m_cornerPoint[1] += d;
    m_cornerPoint[2] += d;
    for (Quad& row : m_pointL) {
        row[2] += d;
        row[3] += d;
    }
    for (QPointF& p : m_rotateClipFramePoints[3]) {
        p += d;
    }
    for (int handle : {0, 1}) {
        for (QPointF& p : m_rotateClipFramePoints[handle]) {
            p += d / 2;
        }
    }
}

void FacCutImageViewFrame::resetClipPointsWithProportion(int index) {
    const float w = m_clipFrameWidth;
    const float h = m_clipFrameHeight;
    // Indices 0 to 6 pick a fixed ratio and lock it.
    if (index >= 0 && index < int(kRatios.size())) {
        m_whproportion = kRatios[size_t(index)];
        m_lockProportion = true;
    } else if ((index == kProportionNow || index == kProportionFree) && h > 0) {
        m_whproportion = w / h;
        m_lockProportion = index == kProportionNow;
    }
    if (m_whproportion <= 0) {
        return;
    }
    // The area is kept: w' = √(A·r), h' = √(A/r). For example, 200×50 at r = 1 becomes 100×100, at
    // the same centre and angle.
    const double area = double(w) * double(h);
    initClipPointsBsize(m_centerPoint,
                        QSizeF(std::sqrt(area * m_whproportion), std::sqrt(area / m_whproportion)));
}

void FacCutImageViewFrame::clipRotate(float degrees) {
    // Degrees become radians and add to the frame's turn.
    const float angle = degrees * std::numbers::pi_v<float> / 180.0f;
    m_clipFrameAngle += angle;
    turnAllBy(angle);
    updateClipPoints();
}

float FacCutImageViewFrame::polarAngleOf(const QPointF& f) const {
    // The finger's polar angle about the frame's centre, from PolarPosition.
    return PolarPosition(float(m_centerPoint.x()), float(m_centerPoint.y()), float(f.x()),
                         float(f.y()));
}

void FacCutImageViewFrame::recordDragStart(const QPointF& f) {
    // The grab point's offset from the centre, so a move keeps the frame where the finger caught
    // it.
    m_clipCenterStartOffsetX = float(f.x() - m_centerPoint.x());
    m_clipCenterStartOffsetY = float(f.y() - m_centerPoint.y());
    m_startFingerPoint = f;
    // Likewise for turns: the handle keeps the angle it had to the finger when grabbed.
    m_clipStartAngleOffset = polarAngleOf(f) - m_clipFrameAngle;
}

void FacCutImageViewFrame::touchBegan(const QPointF& screenPoint) {
    const QPointF f = fromScreen(screenPoint);
    if (inside(m_outer, f)) {
        recordDragStart(f);
        // The band at v = −h/2 is taken as kBottomSide and the one at v = +h/2 as kTopSide, with
        // corners to match. The first region that contains the point wins.
        const std::array<std::pair<const Quad*, State>, 9> regions = {{
            {&m_center, kMove},
            {&m_up, kBottomSide},
            {&m_left, kLeftSide},
            {&m_right, kRightSide},
            {&m_down, kTopSide},
            {&m_leftUp, kBottomLeft},
            {&m_leftDown, kTopLeft},
            {&m_rightUp, kBottomRight},
            {&m_rightDown, kTopRight},
        }};
        for (const auto& [region, state] : regions) {
            if (inside(*region, f)) {
                m_currentState = state;
                break;
            }
        }
    } else {
        // Outside the frame, only a turn handle starts a drag; otherwise the state stays kOutside
        // and touchMoved ignores it.
        m_currentState = kOutside;
        for (int i = 0; i < int(m_rotateClipFramePoints.size()); ++i) {
            if (inside(m_rotateClipFramePoints[size_t(i)], f)) {
                m_currentRotateCDirect = i;
                recordDragStart(f);
                m_currentState = kTurn;
                break;
            }
        }
    }
    // Rebuilds the hit quads only when a drag began.
    if (m_currentState != kOutside) {
        updateClipPoints();
    }
}

void FacCutImageViewFrame::touchMoved(const QPointF& screenPoint) {
    const QPointF f = fromScreen(screenPoint);
    switch (m_currentState) {
        case kIdle:
            break;
        case kMove: {
            // The centre stays over the picture; the sides may still reach beyond it.
            const QRectF& bg = m_backGroundRect;
            // Only the centre is clamped to the picture rectangle; the max keeps clamp's bounds in
            // order if that rectangle is inverted.
            const qreal x = std::clamp(f.x() - m_clipCenterStartOffsetX, bg.left(),
                                       std::max(bg.left(), bg.right()));
            // The frame's y points up while the picture rectangle is in screen coordinates, so y
            // is flipped to clamp and then flipped back.
            const qreal screenY = std::clamp(height() - (f.y() - m_clipCenterStartOffsetY),
                                             bg.top(), std::max(bg.top(), bg.bottom()));
            updateClipPointsWithCenter(QPointF(x, height() - screenY));
            break;
        }
        case kTurn: {
            // The new angle is the finger's angle less the grab offset; the points turn by the
            // difference from the old angle.
            const float turned = polarAngleOf(f) - m_clipStartAngleOffset;
            turnAllBy(turned - m_clipFrameAngle);
            m_clipFrameAngle = turned;
            break;
        }
        default:
            resizeBy(f);
            // Deltas are taken from the last move, not from the grab, so each move resizes only by
            // its own step.
            m_startFingerPoint = f;
            break;
    }
    updateClipPoints();
}

void FacCutImageViewFrame::resizeBy(const QPointF& f) {
    const QPointF d = f - m_startFingerPoint;
    const qreal c = std::cos(m_clipFrameAngle);
    const qreal s = std::sin(m_clipFrameAngle);
    // Along u, and along -v (positive towards the bottom side).
    float du = float(d.x() * c + d.y() * s);
    float dv = float(d.x() * s - d.y() * c);
    const int state = m_currentState;
    auto in = [state](std::initializer_list<int> states) {
        return std::find(states.begin(), states.end(), state) != states.end();
    };
    // An inward move is cut where the side reaches kMinimumSide from the opposite one; a frame
    // already smaller is pushed back out to it, as before.
    if (in({kBottomSide, kBottomLeft, kBottomRight})) {
        if (dv < 0) {
            // kMinimumSide − height is negative, so the move inward stops where the height reaches
            // kMinimumSide. If the frame is already smaller, the bound is positive and pushes the
            // side out.
            dv = std::max(dv, kMinimumSide - measuredHeight());
        }
        scaleUp(dv);
        if (m_lockProportion) {
            m_clipFrameHeight = measuredHeight();
            // Only the bottom side moved, so m_clipFrameWidth is still the width. For example, at
            // ratio 1.5, height 100 → 120 gives scaleRight(180 − 150 = 30).
            scaleRight(m_clipFrameHeight * m_whproportion - m_clipFrameWidth);
        }
    }
    if (in({kTopSide, kTopLeft, kTopRight})) {
        if (dv > 0) {
            dv = std::min(dv, measuredHeight() - kMinimumSide);
        }
        scaleDown(dv);
        if (m_lockProportion) {
            m_clipFrameHeight = measuredHeight();
            scaleLeft(m_clipFrameWidth - m_clipFrameHeight * m_whproportion);
        }
    }
    if (in({kLeftSide, kBottomLeft, kTopLeft})) {
        if (du > 0) {
            du = std::min(du, measuredWidth() - kMinimumSide);
        }
        scaleLeft(du);
        if (m_lockProportion) {
            m_clipFrameWidth = measuredWidth();
            scaleUp(m_clipFrameWidth / m_whproportion - m_clipFrameHeight);
        }
    }
    if (in({kRightSide, kBottomRight, kTopRight})) {
        if (du < 0) {
            du = std::max(du, kMinimumSide - measuredWidth());
        }
        scaleRight(du);
        if (m_lockProportion) {
            m_clipFrameWidth = measuredWidth();
            scaleUp(m_clipFrameWidth / m_whproportion - m_clipFrameHeight);
        }
    }
}

void FacCutImageViewFrame::touchEnded() {
    m_currentState = kIdle;
}

QString FacCutImageViewFrame::sizeText() const {
    const QRectF& bg = m_backGroundRect;
    if (bg.width() <= 0 || bg.height() <= 0) {
        return QStringLiteral("0x0");
    }
    // Picture pixels per view point times the frame size, truncated. For example, a 3000-pixel
    // picture shown 300 points wide with a 150-point frame reads 1500.
    const int w = int(m_backGroundImageSize.width() / bg.width() * m_clipFrameWidth);
    const int h = int(m_backGroundImageSize.height() / bg.height() * m_clipFrameHeight);
    return QStringLiteral("%1x%2").arg(w).arg(h);
}

QString FacCutImageViewFrame::angleText() const {
    // Truncates toward zero, then maps negatives once into 0 to 359. For example, −0.5 rad gives
    // −28, shown as 332.
    int degrees = int(180.0f * m_clipFrameAngle / std::numbers::pi_v<float>);
    if (degrees < 0) {
        degrees += 360;
    }
    return QString::number(degrees);
}

// --- Cuts ---------------------------------------------------------------------------------------

FacCutImageViewFrame::CutPlan FacCutImageViewFrame::planCut(const QImage& picture) const {
    CutPlan plan;
    const QRectF& bg = m_backGroundRect;
    if (picture.isNull() || bg.width() <= 0 || bg.height() <= 0) {
        return plan;
    }
    const double W = picture.width();
    const double H = picture.height();
    plan.kx = W / bg.width();
    plan.ky = H / bg.height();
    // Frame size and centre converted to picture pixels, with the turn's float noise removed.
    plan.cw = plan.cw0 = withoutTurnNoise(m_clipFrameWidth * plan.kx);
    plan.ch = plan.ch0 = withoutTurnNoise(m_clipFrameHeight * plan.ky);
    const QPointF centre = screenCenter();
    plan.px = plan.px0 = withoutTurnNoise((centre.x() - bg.x()) * plan.kx);
    // y is measured upward from the picture's bottom edge.
    plan.py = plan.py0 = withoutTurnNoise(H - (centre.y() - bg.y()) * plan.ky);

    // Every pixel lies within the picture's diagonal of the crop centre, which is held on it.
    plan.turn = cutTurn(m_clipFrameAngle, std::hypot(W, H));
    // The picture's corners about the crop centre, in the frame's axes.
    const double c = plan.turn.cosine;
    const double s = plan.turn.sine;
    plan.minX = plan.minY = HUGE_VAL;
    plan.maxX = plan.maxY = -HUGE_VAL;
    // Each picture corner is turned back by the frame's angle: u = x·c + y·s, v = −x·s + y·c.
    for (const auto& [x, y] :
         {std::pair{-plan.px, -plan.py}, std::pair{W - plan.px, -plan.py},
          std::pair{W - plan.px, H - plan.py}, std::pair{-plan.px, H - plan.py}}) {
        const double u = x * c + y * s;
        const double v = -x * s + y * c;
        plan.minX = std::min(plan.minX, u);
        plan.maxX = std::max(plan.maxX, u);
        plan.minY = std::min(plan.minY, v);
        plan.maxY = std::max(plan.maxY, v);
    }
    plan.valid = true;
    return plan;
}

QSizeF FacCutImageViewFrame::getCurrentBounds(const QImage& picture) const {
    const CutPlan plan = planCut(picture);
    if (!plan.valid) {
        return {};
    }
    // Working renditions are upright, so the picture adds no turn of its own.
    const int cwi0 = int(plan.cw0);
    const int chi0 = int(plan.ch0);
    int cwi = cwi0;
    int chi = chi0;
    // Where the picture's extent ends inside the frame, the overhang comes off. For example, 200
    // pixels wide with minX = −60 gives 200 − 40 = 160.
    if (plan.minX > -cwi / 2.0) {
        cwi = int(cwi - (plan.minX + cwi / 2.0));
    }
    if (plan.minY > -chi / 2.0) {
        chi = int(chi - (plan.minY + chi / 2.0));
    }
    if (plan.maxX < cwi0 / 2.0) {
        cwi = int(cwi - (cwi0 / 2.0 - plan.maxX));
    }
    if (plan.maxY < chi0 / 2.0) {
        chi = int(chi - (chi0 / 2.0 - plan.maxY));
    }
    // Back to view points, at the old picture's pixels per point.
    return {cwi / plan.kx, chi / plan.ky};
}

QImage FacCutImageViewFrame::ClipImage(const QImage& picture) const {
    switch (m_currentClipFrameType) {
        case kRectangle:
            return cutRectImage(picture);
        case kEllipse:
            return cutArcImage(picture);
        // Any other frame type gives a null image, which cutImage treats as no cut.
        default:
            return {};
    }
}

QImage FacCutImageViewFrame::drawCut(const QImage& picture, const CutPlan& untrimmed,
                                     bool ellipse) const {
    CutPlan plan = untrimmed;
    const double hw = plan.cw / 2;
    const double hh = plan.ch / 2;
    // Each overhang d is cut from the size, and the centre moves by d/2. For example, cw 200 with
    // minX −60 gives d 40, so cw becomes 160 and px increases by 20.
    if (plan.minX > -hw) {
        const double d = plan.minX + hw;
        plan.cw -= d;
        plan.px += d / 2;
    }
    if (plan.minY > -hh) {
        const double d = plan.minY + hh;
        plan.ch -= d;
        plan.py += d / 2;
    }
    if (plan.maxX < hw) {
        const double d = hw - plan.maxX;
        plan.cw -= d;
        plan.px -= d / 2;
    }
    if (plan.maxY < hh) {
        const double d = hh - plan.maxY;
        plan.ch -= d;
        plan.py -= d / 2;
    }
    // Nothing of the picture lies under the frame, or less than a pixel: no cut.
    if (!(plan.cw >= 1) || !(plan.ch >= 1)) {
        return {};
    }
    QImage bitmap = MyCreateBitmapContext(int(plan.cw), int(plan.ch));
    if (bitmap.isNull()) {
        return {};
    }
    const double H = picture.height();
    // A counter-clockwise frame is straightened by turning the picture clockwise.
    const QTransform placement = QTransform()
                                     .translate(plan.cw / 2, plan.ch / 2)
                                     .rotate(plan.turn.degrees)
                                     .translate(-plan.px, plan.py - H);
    // A quarter turn that lays the picture's pixels onto the bitmap's moves them unchanged; an
    // unturned cut is taken pixel by pixel as well.
    const bool pixelMove =
        plan.turn.quarter &&
        (plan.turn.degrees == 0 || (isWhole(placement.dx()) && isWhole(placement.dy())));
    QPainter painter(&bitmap);
    // An exact pixel move draws without smoothing, so pixels copy unblended.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !pixelMove);
    painter.setRenderHint(QPainter::Antialiasing, !pixelMove);
    painter.setTransform(placement);
    painter.drawImage(QRectF(0, 0, picture.width(), H), picture);
    painter.resetTransform();

    if (ellipse) {
        // The untrimmed frame's left edge in the trimmed bitmap. For example, a 200-pixel frame
        // trimmed to 160 on the left gives x = −20 − 20 = −40.
        const double x = (plan.px0 - plan.px) + (plan.cw - plan.cw0) / 2;
        const double yUp = (plan.py0 - plan.py) + (plan.ch - plan.ch0) / 2;
        QPainterPath outside;
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(QRectF(0, 0, bitmap.width(), bitmap.height()));
        // The ellipse is laid out on the untrimmed frame, flipped to y-down, so trimming clips it
        // and does not squash it.
        outside.addEllipse(QRectF(x, plan.ch - (yUp + plan.ch0), plan.cw0, plan.ch0));
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Odd-even fill of the rectangle plus the ellipse covers only what lies outside the
        // ellipse, and Clear makes it transparent.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillPath(outside, Qt::transparent);
    }
    painter.end();
    return bitmap;
}

// Rectangle and ellipse share planCut and drawCut; they differ only in clearing the corners.
QImage FacCutImageViewFrame::cutRectImage(const QImage& picture) const {
    const CutPlan plan = planCut(picture);
    return plan.valid ? drawCut(picture, plan, false) : QImage();
}

QImage FacCutImageViewFrame::cutArcImage(const QImage& picture) const {
    const CutPlan plan = planCut(picture);
    return plan.valid ? drawCut(picture, plan, true) : QImage();
}

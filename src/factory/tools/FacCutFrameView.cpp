/*
 * Draws the crop frame's overlay over the photo: a half-dark mask outside the clip shape (a
 * four-cornered quad or a turned ellipse), the size and angle texts turned with the frame at its
 * centre, the outline, connectors and handles, and an optional thirds grid. All geometry comes
 * from the m_frame member, whose corner points are mapped into the view by toScreen. drawRect
 * paints in a fixed order (mask, texts, lines and handles), so handles cover the texts. The view
 * takes no touches of its own. textOutline gives the area the texts cover on screen, shadow
 * included, from the same font, baseline and transform that drawTexts uses.
 */
#include "factory/tools/FacCutFrameView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <numbers>

#include "platform/ui/Font.h"

namespace {

constexpr qreal kMaskAlpha = 0.5;
constexpr qreal kTextFontSize = 12;
constexpr qreal kHandleRadius = 5;
// The white ring under every handle disc.
constexpr qreal kHandleRing = 2;
// The texts keep this far above and below the centre dot.
constexpr qreal kTextGap = 3;
// Each text's dark shadow, down and right of it.
constexpr QPointF kTextShadowOffset(1, 1);
constexpr qreal kTextShadowAlpha = 0.8;
// The tool's own labels' colour, so the texts read as the screen's and not as marks on the photo.
constexpr QColor kTextColour(255, 255, 255);
constexpr qreal kDraggedHandleRadius = 17;
// The inner blue square is 2 points smaller on each side, so 6 gives a 12-point white square
// around an 8-point blue one.
constexpr qreal kSideHandleHalf = 6;
constexpr qreal kDraggedSideHandleHalf = 16;
constexpr qreal kCentreDotRadius = 4;

// setAlphaF takes a float, so the qreal is narrowed first.
QColor withAlpha(Qt::GlobalColor colour, qreal alpha) {
    QColor c(colour);
    c.setAlphaF(float(alpha));
    return c;
}

// No pen, so the disc has no outline and its size is exactly the radius given.
void disc(QPainter& painter, const QPointF& centre, qreal radius, const QColor& colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, radius, radius);
}

// A handle disc: a white ring under the coloured disc.
void handleDisc(QPainter& painter, const QPointF& centre, qreal radius, Qt::GlobalColor colour) {
    // The ring is painted first and the coloured disc over its middle, leaving a kHandleRing-wide
    // band of white around it.
    disc(painter, centre, radius + kHandleRing, withAlpha(Qt::white, 0.5));
    disc(painter, centre, radius, withAlpha(colour, 0.5));
}

// The height a line of the small system font takes: the texts' size and line step.
qreal textLineHeight() {
    const QFont system = platform::Font::systemFontOfSize(kTextFontSize);
    // The sample word has a capital, an ascender and descenders, so the height covers a full line.
    return QFontMetricsF(system).boundingRect(QStringLiteral("Cycling")).height();
}

// Where a text's baseline starts, from the frame's centre in the frame's axes (y downward),
// centring it: the size just above the centre dot, the turn just below it.
QPointF baselineOf(FacCutFrameView::FrameText text, const QString& shown, const QFont& font) {
    const QFontMetricsF metrics(font);
    // Minus half the advance centres the text on x = 0; an advance of 40 starts it at -20.
    const qreal x = -metrics.horizontalAdvance(shown) / 2;
    // The size text's baseline sits its descent above the gap so descenders clear the dot: with
    // descent 3, y = -4 - 3 - 3 = -10; the angle text's sits its ascent below it: with ascent 9, y
    // = 4 + 3 + 9 = 16.
    return text == FacCutFrameView::FrameText::Size
               ? QPointF(x, -kCentreDotRadius - kTextGap - metrics.descent())
               : QPointF(x, kCentreDotRadius + kTextGap + metrics.ascent());
}

QPointF quadCentre(const FacCutImageViewFrame::Quad& quad) {
    // The average of the four corners.
    return (quad[0] + quad[1] + quad[2] + quad[3]) / 4;
}

}  // namespace

FacCutFrameView::FacCutFrameView(const QRectF& frame, QObject* parent)
    : View(frame, parent), m_frame(frame.size()) {
    setBackgroundColor(Qt::transparent);
    setUserInteractionEnabled(false);
}

QPainterPath FacCutFrameView::shapePath() const {
    const FacCutImageViewFrame& f = m_frame;
    QPainterPath path;
    // The ellipse is built centred on the origin, then turned by the frame's angle (radians to
    // degrees, negated) and moved to the screen centre.
    if (f.currentClipFrameType() == FacCutImageViewFrame::kEllipse) {
        QPainterPath ellipse;
        const qreal w = f.clipFrameWidth();
        const qreal h = f.clipFrameHeight();
        ellipse.addEllipse(QRectF(-w / 2, -h / 2, w, h));
        QTransform turn;
        const QPointF centre = f.screenCenter();
        turn.translate(centre.x(), centre.y());
        turn.rotate(-double(f.clipFrameAngle()) * 180.0 / std::numbers::pi);
        path = turn.map(ellipse);
    } else {
        // The quad is the four corners in order, mapped to the screen and closed.
        const auto& c = f.cornerPoint();
        path.moveTo(f.toScreen(c[0]));
        for (int i = 1; i < 4; ++i) {
            path.lineTo(f.toScreen(c[size_t(i)]));
        }
        path.closeSubpath();
    }
    return path;
}

void FacCutFrameView::drawRect(QPainter& painter, const QRectF& rect) {
    Q_UNUSED(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawMask(painter);
    drawTexts(painter);
    drawBoarderLineAndPoints(painter);
    painter.restore();
}

void FacCutFrameView::drawMask(QPainter& painter) const {
    QPainterPath mask;
    // With odd-even filling the area inside both the bounds and the shape is covered twice and
    // stays unfilled, leaving the shape as a clear hole in the mask.
    mask.setFillRule(Qt::OddEvenFill);
    mask.addRect(bounds());
    mask.addPath(shapePath());
    painter.fillPath(mask, withAlpha(Qt::black, kMaskAlpha));
}

QFont FacCutFrameView::textFont() {
    return platform::Font::fontWithSize(platform::Font::systemFontOfSize(kTextFontSize),
                                        textLineHeight());
}

QTransform FacCutFrameView::textTransform() const {
    const FacCutImageViewFrame& f = m_frame;
    const QPointF centre = f.screenCenter();
    QTransform transform;
    // The same turn as the ellipse in shapePath, so the texts rotate with the frame.
    transform.translate(centre.x(), centre.y());
    transform.rotate(-double(f.clipFrameAngle()) * 180.0 / std::numbers::pi);
    return transform;
}

QString FacCutFrameView::textOf(FrameText text) const {
    return text == FrameText::Size ? m_frame.sizeText() : m_frame.angleText();
}

QPolygonF FacCutFrameView::textOutline(FrameText text) const {
    const QFont font = textFont();
    const QString shown = textOf(text);
    // The tight glyph box is measured from the baseline origin, moved to where drawTexts puts it,
    // united with its shadow-offset copy and then mapped to the screen; it must change in step
    // with drawTexts.
    const QRectF glyphs = QFontMetricsF(font).tightBoundingRect(shown);
    const QRectF drawn = glyphs.translated(baselineOf(text, shown, font));
    return textTransform().map(QPolygonF(drawn.united(drawn.translated(kTextShadowOffset))));
}

void FacCutFrameView::drawTexts(QPainter& painter) const {
    painter.save();
    const QFont font = textFont();
    painter.setFont(font);
    // The frame's transform is combined with the painter's current one rather than replacing it.
    painter.setTransform(textTransform(), true);
    for (const FrameText text : {FrameText::Size, FrameText::Angle}) {
        const QString shown = textOf(text);
        const QPointF at = baselineOf(text, shown, font);
        // The dark shadow goes down first so the white text lies over it.
        painter.setPen(withAlpha(Qt::black, kTextShadowAlpha));
        painter.drawText(at + kTextShadowOffset, shown);
        painter.setPen(kTextColour);
        painter.drawText(at, shown);
    }
    painter.restore();
}

void FacCutFrameView::drawBoarderLineAndPoints(QPainter& painter) const {
    const FacCutImageViewFrame& f = m_frame;
    const auto& c = f.cornerPoint();
    auto screen = [&f](const QPointF& p) { return f.toScreen(p); };
    const bool ellipse = f.currentClipFrameType() == FacCutImageViewFrame::kEllipse;

    // Outline: a white line half a point up and left, a black one half a point down and right.
    painter.setBrush(Qt::NoBrush);
    // The ellipse gets no polygon outline; its outline is added to the connector path below.
    if (!ellipse) {
        for (const auto& [colour, offset] :
             {std::pair{Qt::white, QPointF(-0.5, -0.5)}, std::pair{Qt::black, QPointF(0.5, 0.5)}}) {
            painter.setPen(QPen(withAlpha(colour, 0.5), 1));
            QPolygonF outline;
            for (const QPointF& p : c) {
                outline << screen(p) + offset;
            }
            painter.drawPolygon(outline);
        }
    }
    // Connectors from each side's middle to its turn handle (and the ellipse's outline).
    QPainterPath lines;
    if (ellipse) {
        lines.addPath(shapePath());
    }
    const auto& handles = f.rotateClipFramePoints();
    // Middles of the top, bottom, left and right sides, paired by index with the four turn
    // handles.
    const std::array<QPointF, 4> sideMiddles = {(c[2] + c[3]) / 2, (c[0] + c[1]) / 2,
                                                (c[0] + c[3]) / 2, (c[1] + c[2]) / 2};
    for (size_t i = 0; i < 4; ++i) {
        lines.moveTo(screen(sideMiddles[i]));
        lines.lineTo(screen(quadCentre(handles[i])));
    }
    painter.setPen(QPen(withAlpha(Qt::black, 0.5), 1));
    painter.drawPath(lines);

    // The red centre dot, under the handles painted after it.
    disc(painter, f.screenCenter(), kCentreDotRadius, Qt::red);

    const int state = f.currentState();
    // Corners 0 to 3 are bottom-left, bottom-right, top-right and top-left; a corner disc grows to
    // kDraggedHandleRadius while its state is the current one.
    const std::array<int, 4> cornerStates = {
        FacCutImageViewFrame::kBottomLeft, FacCutImageViewFrame::kBottomRight,
        FacCutImageViewFrame::kTopRight, FacCutImageViewFrame::kTopLeft};
    for (size_t i = 0; i < 4; ++i) {
        handleDisc(painter, screen(c[i]),
                   state == cornerStates[i] ? kDraggedHandleRadius : kHandleRadius, Qt::blue);
    }
    for (int i : {0, 1, 3, 2}) {
        // A turn handle is shown as dragged only in the turn state and when its index matches the
        // frame's current turn direction.
        const bool dragged = state == FacCutImageViewFrame::kTurn && f.currentRotateCDirect() == i;
        handleDisc(painter, screen(quadCentre(handles[size_t(i)])),
                   dragged ? kDraggedHandleRadius : kHandleRadius, Qt::green);
    }
    // Side handles: left, bottom, right, top.
    const std::array<std::pair<QPointF, int>, 4> sides = {{
        {(c[0] + c[3]) / 2, FacCutImageViewFrame::kLeftSide},
        {(c[0] + c[1]) / 2, FacCutImageViewFrame::kBottomSide},
        {(c[1] + c[2]) / 2, FacCutImageViewFrame::kRightSide},
        {(c[2] + c[3]) / 2, FacCutImageViewFrame::kTopSide},
    }};
    for (const auto& [middle, sideState] : sides) {
        const qreal e = state == sideState ? kDraggedSideHandleHalf : kSideHandleHalf;
        painter.save();
        painter.translate(screen(middle));
        // The square side handles are turned with the frame so they stay aligned with its sides.
        painter.rotate(-double(f.clipFrameAngle()) * 180.0 / std::numbers::pi);
        painter.setPen(Qt::NoPen);
        painter.fillRect(QRectF(-e, -e, 2 * e, 2 * e), withAlpha(Qt::white, 0.5));
        painter.fillRect(QRectF(-(e - 2), -(e - 2), 2 * (e - 2), 2 * (e - 2)),
                         withAlpha(Qt::blue, 0.5));
        painter.restore();
    }
    // The grid is painted last, over the handles.
    if (f.showGrid()) {
        drawGrid(painter);
    }
}

void FacCutFrameView::drawGrid(QPainter& painter) const {
    const FacCutImageViewFrame& f = m_frame;
    const auto& c = f.cornerPoint();
    painter.save();
    if (f.currentClipFrameType() == FacCutImageViewFrame::kEllipse) {
        // For an ellipse the grid lines are clipped to its shape.
        painter.setClipPath(shapePath());
    }
    // The first two lines join the points at two and one thirds along the bottom edge (c0 to c1)
    // to the same points on the top edge (c3 to c2); the last two join thirds of the left edge (c0
    // to c3) to those of the right (c1 to c2).
    const std::array<std::pair<QPointF, QPointF>, 4> thirds = {{
        {(c[0] + 2 * c[1]) / 3, (c[3] + 2 * c[2]) / 3},
        {(2 * c[0] + c[1]) / 3, (2 * c[3] + c[2]) / 3},
        {(2 * c[3] + c[0]) / 3, (2 * c[2] + c[1]) / 3},
        {(2 * c[0] + c[3]) / 3, (2 * c[1] + c[2]) / 3},
    }};
    for (const auto& [from, to] : thirds) {
        const QPointF a = f.toScreen(from);
        const QPointF b = f.toScreen(to);
        painter.setPen(QPen(withAlpha(Qt::white, 0.8), 1));
        painter.drawLine(a + QPointF(-0.5, 0.5), b + QPointF(-0.5, 0.5));
        painter.setPen(QPen(withAlpha(Qt::black, 0.8), 1));
        painter.drawLine(a + QPointF(0.5, 0.5), b + QPointF(-0.5, 0.5));
    }
    painter.restore();
}

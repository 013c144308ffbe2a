/*
 * Wraps one overlay element in a larger view that also holds a handle view, and turns forwarded
 * touches into move, rotate, stretch or delete edits. touchBegan asks the handle view which edit
 * the point hits and records start offsets. touchMoved applies that edit, and snapshot then
 * records the new state. touchEnded rebases the angle and transform so the next drag continues
 * from the result. Size changes go through placeAbout, which lays out unrotated and reapplies the
 * saved transform; setZoomTimes scales from the last snapshot, and label members refit the font
 * whenever the box changes size.
 */
#include "factory/overlay/ZoomRotateEditView.h"

#include <QRegularExpression>
#include <QtMath>

#include <algorithm>
#include <limits>

#include "factory/overlay/OverlayFontList.h"
#include "platform/ui/Label.h"
#include "shell/image/Geometry.h"

namespace {

// The angle PolarPosition gives for `point` about `centre`. Rotation, stretch and their offsets
// all use differences of these angles, so only their changes matter.
float angleAbout(const QPointF& centre, const QPointF& point) {
    return PolarPosition(float(centre.x()), float(centre.y()), float(point.x()), float(point.y()));
}

// `point` in the element's unrotated axes about `centre`, for an element turned by `angle`.
QPointF unrotated(const QPointF& centre, const QPointF& point, float angle) {
    // Takes the distance and angle to the point, removes the element's turn from the angle, then
    // converts back to x and y. A drag along the element's own width then shows up in x alone.
    const float r = distanceBetweenPoint(float(centre.x()), float(centre.y()), float(point.x()),
                                         float(point.y()));
    const float phi = angleAbout(centre, point) - angle;
    return {r * std::cos(phi), r * std::sin(phi)};
}

}  // namespace

// The wrapper takes the element's frame grown by kMargin on each side. An element 80 x 40 gives a
// wrapper (80 + 2·kMargin) x (40 + 2·kMargin), with the element placed at (kMargin, kMargin)
// inside it.
ZoomRotateEditView::ZoomRotateEditView(platform::View* element, QObject* parent)
    : View({}, parent), m_elementView(element) {
    const QRectF frame = element->frame();
    setFrame(frame.adjusted(-kMargin, -kMargin, kMargin, kMargin));
    element->setFrame(QRectF(QPointF(kMargin, kMargin), frame.size()));
    addSubview(element);
    m_frameView = new ZoomRotateEditFrameView(
        QRectF(QPointF(0, 0), frame.size().grownBy({kMargin, kMargin, kMargin, kMargin})), this);
    addSubview(m_frameView);
    setBackgroundColor({});
    element->setBackgroundColor({});
    m_frameView->setBackgroundColor({});
    // Start values for setZoomTimes and the first rotate, taken after the layout above.
    m_imageViewStartRect = element->frame();
    m_startCenterPoint = center();
    m_startTransform = viewTransform();
    m_curFontName = OverlayFontList::firstFamily();
    // Touches reach the wrapper only through touchBegan, touchMoved and touchEnded, with points
    // given in its parent.
    setUserInteractionEnabled(false);
}

ZoomRotateEditView::~ZoomRotateEditView() {
    // The QPointers are null for views already deleted, so only live subviews are detached.
    if (m_frameView) {
        m_frameView->removeFromSuperview();
    }
    if (m_elementView) {
        m_elementView->removeFromSuperview();
    }
}

platform::Label* ZoomRotateEditView::label() const {
    // Null when the element is not a Label, which makes every label setter below do nothing for
    // images.
    return qobject_cast<platform::Label*>(m_elementView.data());
}

QPointF ZoomRotateEditView::pointInWrapper(const QPointF& point) const {
    // Undoes the wrapper's position and turn, so hit tests in the frame view see unrotated wrapper
    // coordinates whatever the angle.
    return transformToSuperview().inverted().map(point);
}

void ZoomRotateEditView::snapshot() {
    // Rebases setZoomTimes on the current state. After a drag at zoom 2, setZoomTimes(3) scales
    // this centre and element rect by 1.5, not by 3.
    m_startTimes = m_zoomTimes;
    m_startCenterPoint = center();
    if (m_elementView) {
        m_imageViewStartRect = m_elementView->frame();
    }
}

void ZoomRotateEditView::touchBegan(const QPointF& point) {
    const QPointF c = center();
    m_curEditType = m_frameView->getZoomRotateEditTypeWithCurPoint(pointInWrapper(point));
    switch (m_curEditType) {
        case ZoomRotateEditFrameView::kEditMove:
            // Offset of the finger from the centre, so the wrapper follows the finger without its
            // centre jumping under it.
            m_clipStartOffsetX = float(point.x() - c.x());
            m_clipStartOffsetY = float(point.y() - c.y());
            break;
        case ZoomRotateEditFrameView::kEditRotate:
            // Angle offsets let the turn continue from where it is. With the finger at 0.5 rad and
            // the element at 0.2, the offset is 0.3; moving the finger to 0.9 then sets the angle
            // to 0.6.
            m_clipStartAngleOffset = angleAbout(c, point) - m_clipFrameAngle;
            m_zoomStartAngleOffset = angleAbout(c, point) - m_zoomFrameAngle;
            // Rotation in touchMoved is applied on top of this transform.
            m_startTransform = viewTransform();
            break;
        case ZoomRotateEditFrameView::kEditStretchTopRight:
        case ZoomRotateEditFrameView::kEditStretchBottomLeft:
        case ZoomRotateEditFrameView::kEditStretchBottomRight:
        case ZoomRotateEditFrameView::kEditDelete:
            m_startFingerPoint = point;
            m_startTransform = viewTransform();
            break;
        default:
            break;
    }
    snapshot();
}

void ZoomRotateEditView::touchMoved(const QPointF& point) {
    const QPointF c = center();
    switch (m_curEditType) {
        case ZoomRotateEditFrameView::kEditMove:
            setCenter(point - QPointF(m_clipStartOffsetX, m_clipStartOffsetY));
            break;
        case ZoomRotateEditFrameView::kEditRotate: {
            // m_clipFrameAngle is this drag's turn only, since touchEnded zeroes it, and it is
            // added to the transform from touchBegan. m_zoomFrameAngle keeps the total turn, which
            // stretch uses to find the element's axes.
            m_clipFrameAngle = angleAbout(c, point) - m_clipStartAngleOffset;
            m_zoomFrameAngle = angleAbout(c, point) - m_zoomStartAngleOffset;
            QTransform turned = m_startTransform;
            turned.rotateRadians(m_clipFrameAngle);
            setViewTransform(turned);
            break;
        }
        case ZoomRotateEditFrameView::kEditDelete:
            m_frameView->getDeletingZoomRotateEditTypeWithCurPoint(pointInWrapper(point));
            break;
        case ZoomRotateEditFrameView::kEditStretchTopRight:
        case ZoomRotateEditFrameView::kEditStretchBottomLeft:
        case ZoomRotateEditFrameView::kEditStretchBottomRight:
            stretch(point);
            break;
        default:
            break;
    }
    // Each move is recorded so setZoomTimes starts from the result.
    snapshot();
}

void ZoomRotateEditView::stretch(const QPointF& point) {
    const QPointF c = center();
    // Start and current finger in the element's own axes about the centre, so the change is
    // measured along its width and height.
    const QPointF s = unrotated(c, m_startFingerPoint, m_zoomFrameAngle);
    const QPointF p = unrotated(c, point, m_zoomFrameAngle);
    qreal dx = p.x() - s.x();
    qreal dy = p.y() - s.y();
    // A top-right drag grows upward, where y falls, and a bottom-left drag grows leftward, where x
    // falls, so those deltas flip sign. Bottom-right keeps both signs.
    if (m_curEditType == ZoomRotateEditFrameView::kEditStretchTopRight) {
        dy = -dy;
    } else if (m_curEditType == ZoomRotateEditFrameView::kEditStretchBottomLeft) {
        dx = -dx;
    }
    const QSizeF element = m_elementView ? m_elementView->frame().size() : QSizeF();
    // The centre stays put, so both sides move and the size changes by twice the delta: 100 x 60
    // dragged 10 along x at bottom-right becomes 120 x 60. Sides stop at kMinElementSide.
    const QSizeF grown(std::max(element.width() + 2 * dx, kMinElementSide),
                       std::max(element.height() + 2 * dy, kMinElementSide));
    placeAbout(c, grown);
    // The next move applies only the change since this one.
    m_startFingerPoint = point;
}

void ZoomRotateEditView::placeAbout(const QPointF& centre, const QSizeF& elementSize) {
    // The frame is set with no transform, so it is an axis-aligned rect about the centre; the
    // saved turn is put back at the end.
    setViewTransform({});
    const QSizeF outer = elementSize.grownBy({kMargin, kMargin, kMargin, kMargin});
    setFrame(QRectF(centre.x() - outer.width() / 2, centre.y() - outer.height() / 2, outer.width(),
                    outer.height()));
    // The element takes the frame view's clip area, and a label's font is refitted to its new box.
    m_frameView->resetFrame(bounds());
    if (m_elementView) {
        m_elementView->setFrame(m_frameView->getClipBounds());
    }
    resizeLable();
    setViewTransform(m_startTransform);
}

void ZoomRotateEditView::touchEnded(const QPointF& point) {
    m_frameView->touchEnd();
    // The edit type is taken again from the release point; releasing on the delete handle removes
    // the wrapper.
    m_curEditType = m_frameView->getZoomRotateEditTypeWithCurPoint(pointInWrapper(point));
    m_frameView->touchEnd();
    if (m_curEditType == ZoomRotateEditFrameView::kEditDelete) {
        removeFromSuperview();
        return;
    }
    const QPointF c = center();
    const int ended = m_curEditType;
    // Rebases for the next drag: this drag's turn is folded into m_startTransform and its angle
    // reset, while the total angle in m_zoomFrameAngle carries on.
    m_clipFrameAngle = 0;
    m_zoomStartAngleOffset = angleAbout(c, point) - m_zoomFrameAngle;
    m_startTransform = viewTransform();
    m_curEditType = 0;
    snapshot();
    if (ended == ZoomRotateEditFrameView::kEditMove) {
        m_clipStartOffsetX = float(point.x() - c.x());
        m_clipStartOffsetY = float(point.y() - c.y());
    }
    if (ended == ZoomRotateEditFrameView::kEditMove ||
        ended == ZoomRotateEditFrameView::kEditStretchTopRight ||
        ended == ZoomRotateEditFrameView::kEditStretchBottomLeft ||
        ended == ZoomRotateEditFrameView::kEditStretchBottomRight) {
        m_startFingerPoint = point;
    }
}

bool ZoomRotateEditView::isTouchIn(const QPointF& point) {
    // True over any part the frame view reports, handle or body.
    return m_frameView->getZoomRotateEditTypeWithCurPoint(pointInWrapper(point)) !=
           ZoomRotateEditFrameView::kEditNone;
}

bool ZoomRotateEditView::isSelected(const QPointF& point) {
    // True only over the body, the part that moves the element.
    return m_frameView->getZoomRotateEditTypeWithCurPoint(pointInWrapper(point)) ==
           ZoomRotateEditFrameView::kEditMove;
}

void ZoomRotateEditView::setBeenSelected(bool selected) {
    m_selected = selected;
    // Handles show only on the selected element.
    m_frameView->setHidden(!selected);
}

void ZoomRotateEditView::setZoomTimes(float times) {
    // The first call sets the baseline, so k is 1 and nothing moves.
    if (m_startTimes == 0) {
        m_startTimes = times;
    }
    m_zoomTimes = times;
    // Example: with start times 1, start centre (100, 50) and element 80 x 40, times 2 gives k 2,
    // centre (200, 100) and element 160 x 80. Start values stay until the next snapshot, so
    // repeated calls don't compound.
    const float k = times / m_startTimes;
    const QPointF c = m_startCenterPoint * k;
    const QSizeF element = m_imageViewStartRect.size() * k;
    placeAbout(c, element);
    setNeedsDisplay();
}

float ZoomRotateEditView::imageAlphaValue() const {
    // Fully opaque when there is no element.
    return m_elementView ? float(m_elementView->alpha()) : 1.0F;
}

void ZoomRotateEditView::setImageAlpha(float alpha) {
    if (m_elementView) {
        m_elementView->setAlpha(alpha);
    }
}

void ZoomRotateEditView::setLableTextAlignment(platform::TextAlignment alignment) {
    if (platform::Label* text = label()) {
        text->setTextAlignment(alignment);
    }
}

void ZoomRotateEditView::setLableTextColor(const QColor& colour) {
    if (platform::Label* text = label()) {
        text->setTextColor(colour);
    }
}

void ZoomRotateEditView::setLableTextFont(const QString& fontName) {
    // For an image, the font name is left as it was.
    if (label() == nullptr) {
        return;
    }
    m_curFontName = fontName;
    resizeLable();
}

void ZoomRotateEditView::resizeLable() {
    if (platform::Label* text = label()) {
        // Refits to the label's current bounds with the stored font name; called after each size
        // change.
        text->setFont(findFitFontToSize(text->text(), m_curFontName, text->bounds().size()));
    }
}

QFont ZoomRotateEditView::findFitFontToSize(const QString& text, const QString& fontName,
                                            const QSizeF& size) {
    // Measuring against a box taller than the target lets an overflowing size report its full
    // height, so it can be compared with size.height() and rejected.
    const QSizeF limit(size.width(), size.height() + 480);
    // The widest word, unbroken: wrapping breaks a word that does not fit its line anywhere, so a
    // size whose longest word overflows the width is too large while a smaller one lets it fit.
    const QStringList words =
        text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const auto longestWordFitsAt = [&](int points) {
        const QFont font = platform::Font::fontWithNameSize(fontName, points);
        return std::all_of(words.begin(), words.end(), [&](const QString& word) {
            return platform::Font::wrapText(word, font, size.width(), 0,
                                            platform::LineBreakMode::WordWrap)
                       .size() <= 1;
        });
    };
    // If even 1 point cannot keep every word on one line, word breaking is allowed at every size
    // instead of rejecting all sizes.
    const bool keepWordsWhole = longestWordFitsAt(1);
    const auto heightAt = [&](int points) {
        // A size that would break a word counts as too tall.
        if (keepWordsWhole && !longestWordFitsAt(points)) {
            return std::numeric_limits<qreal>::infinity();
        }
        return platform::Font::sizeWithFontConstrainedToSizeLineBreakMode(
                   text, platform::Font::fontWithNameSize(fontName, points), limit,
                   platform::LineBreakMode::WordWrap)
            .height();
    };
    // Binary search for the largest fitting size, starting at 100; lo only takes sizes that fit
    // and hi sizes that don't. For a box that fits up to 37: 100 and 50 are too tall, 25 and 37
    // fit, 43, 40 and 38 are too tall, and with lo 37 and hi 38 the loop ends on 37.
    int lo = 0;
    int hi = kMaxFontSize;
    int last = 100;
    qreal lastHeight = heightAt(last);
    for (;;) {
        if (lastHeight > size.height()) {
            hi = last;
        } else {
            lo = last;
        }
        // Once hi is one above lo, mid equals lo, so the size ending the search is always one that
        // fit, or 0 when none did.
        const int mid = (lo + hi) / 2;
        const qreal midHeight = heightAt(mid);
        if (mid == last || hi <= lo + 1) {
            last = mid;
            break;
        }
        last = mid;
        lastHeight = midHeight;
    }
    // A result of 0, where even size 1 overflows, is raised to 1.
    return platform::Font::fontWithNameSize(fontName, std::max(last, 1));
}

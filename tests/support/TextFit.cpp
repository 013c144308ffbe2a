/*
 * Measures where a label's text really puts ink when drawn at a scale, and reports labels whose
 * text is cut, inked outside the label, clipped by the screen or a clipping ancestor, or partly
 * covered by a view drawn above it. Each line is drawn offscreen once, cached as an ink box and
 * placed as the label aligns it. The view tree is flattened in drawing order, so every view later
 * in the list counts as above. contentAbove reuses that order to give other checks the areas drawn
 * over a view.
 */
#include "support/TextFit.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "support/UiHelpers.h"

namespace testsupport {
namespace {

using platform::Label;
using platform::View;

// A pixel this opaque is ink; the faint fringe of smoothing is not.
constexpr int kInkAlpha = 96;
// What a drawn edge may stray at a fractional scale: a device pixel at the smallest scale.
constexpr qreal kSlack = 1.0;

// The inked part of one line drawn with its pen at (0, 0) and the line's top at 0, in points,
// as drawn at `scale`; nothing for a line without ink.
std::optional<QRectF> lineInk(const QString& line, const QFont& font, double scale) {
    // The cache lives for the whole process and is keyed by font, scale and line. Blank results
    // are cached too, so nothing is drawn twice.
    static QHash<QString, std::optional<QRectF>> cache;
    const QString key = QStringLiteral("%1|%2|%3").arg(font.toString()).arg(scale).arg(line);
    if (const auto found = cache.constFind(key); found != cache.constEnd()) {
        return *found;
    }
    const QFontMetricsF metrics(font);
    // A margin of one line height on every side keeps glyphs that reach past the advance or the
    // ascent on the canvas.
    const qreal pad = metrics.height();
    const QSizeF points(metrics.horizontalAdvance(line) + 2 * pad, metrics.lineSpacing() + 2 * pad);
    // The canvas is in device pixels, rounded up: a 100-point line with a 20-point margin at scale
    // 1.5 is 210 pixels wide.
    QImage canvas(int(std::ceil(points.width() * scale)), int(std::ceil(points.height() * scale)),
                  QImage::Format_ARGB32_Premultiplied);
    // A transparent start means alpha alone tells ink from background.
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.scale(scale, scale);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(pad, pad + metrics.ascent()), line);
    }
    // The bounds start inverted, and a right edge still at -1 means no pixel reached the ink
    // threshold.
    int left = canvas.width();
    int right = -1;
    int top = canvas.height();
    int bottom = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x) {
            if (qAlpha(row[x]) >= kInkAlpha) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    std::optional<QRectF> ink;
    if (right >= 0) {
        // Pixel bounds are inclusive, hence the +1. They are turned back into points and shifted
        // by the margin, so pixel 33 at scale 1.5 with a 20-point margin becomes 2 points.
        ink = QRectF(left / scale - pad, top / scale - pad, (right + 1 - left) / scale,
                     (bottom + 1 - top) / scale);
    }
    cache.insert(key, ink);
    return ink;
}

// The label's inked text in its own coordinates, line by line, placed as the label draws it.
QList<QRectF> labelInk(const Label* label, double scale) {
    // The label's own drawing font, shown lines and text rect are used, so the measurement follows
    // what the label draws rather than its text property.
    const QFont font = label->fontForDrawing();
    const QFontMetricsF metrics(font);
    const QStringList lines = label->visibleLines();
    const QRectF area = label->textRect();
    QList<QRectF> inks;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<QRectF> ink = lineInk(lines[i], font, scale);
        if (!ink) {
            // An inkless line is skipped, but i still counts it, so the lines after it keep their
            // vertical place.
            continue;
        }
        const qreal width = metrics.horizontalAdvance(lines[i]);
        qreal x = area.left();
        if (label->textAlignment() == platform::TextAlignment::Center) {
            // For example, a 120-point line in a 200-point area starts 40 points in.
            x += (area.width() - width) / 2;
        } else if (label->textAlignment() == platform::TextAlignment::Right) {
            x += area.width() - width;
        }
        // Line i sits i line spacings below the top of the text rect.
        inks.append(ink->translated(x, area.top() + qreal(i) * metrics.lineSpacing()));
    }
    return inks;
}

QRectF united(const QList<QRectF>& rects) {
    QRectF all;
    for (const QRectF& r : rects) {
        // The first box is taken as it is; an empty list gives a null rectangle, which textMisfits
        // reads as nothing drawn.
        all = all.isNull() ? r : all.united(r);
    }
    return all;
}

bool within(const QRectF& inner, const QRectF& outer) {
    // Each edge may stray by kSlack, one point, without counting as outside.
    return inner.left() >= outer.left() - kSlack && inner.right() <= outer.right() + kSlack &&
           inner.top() >= outer.top() - kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

QString withoutSpaces(QString text) {
    // All whitespace is dropped, so "Save all" wrapped into "Save" and "all" still matches its
    // text.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Whether the view shows something that would hide text under it, and where (its own bounds).
bool showsContent(View* view) {
    if (auto* image = qobject_cast<platform::ImageView*>(view)) {
        return !image->currentImage().isNull();
    }
    if (auto* button = qobject_cast<platform::Button*>(view)) {
        // A rounded-rect button draws its own frame; any other button covers only with an image or
        // a background image.
        return button->buttonType() == platform::ButtonType::RoundedRect ||
               !button->currentImage().isNull() || !button->currentBackgroundImage().isNull();
    }
    if (qobject_cast<platform::Control*>(view)) {
        return true;
    }
    // A plain view covers only with a background at least half opaque: alpha 128 out of 255.
    return view->backgroundColor().isValid() && view->backgroundColor().alpha() >= 128;
}

struct Painted {
    View* view;
    int order;  // drawing order: later is above
};

void collect(View* view, QList<Painted>& out) {
    // A hidden view, or one at alpha 0.05 or less, is dropped with its whole subtree.
    if (view->isHidden() || view->alpha() <= 0.05) {
        return;
    }
    // Preorder: a parent comes before its subviews, and a later sibling after the earlier
    // sibling's whole subtree, so the index is the drawing order.
    out.append({view, int(out.size())});
    for (View* sub : view->subviews()) {
        collect(sub, out);
    }
}

// The window area the label can show in: the screen, narrowed by every clipping view around it
// that is not a scroll view; nothing when a scroll view shows only part of the label.
std::optional<QRectF> visibleArea(const Label* label) {
    // The area starts as the full screen.
    QRectF area(0, 0, platform::Window::kScreenWidth, platform::Window::kScreenHeight);
    const QRectF frame = label->convertRectToView(label->bounds(), nullptr);
    for (View* up = label->superview(); up; up = up->superview()) {
        if (!up->clipsToBounds()) {
            continue;
        }
        const QRectF shown = up->convertRectToView(up->bounds(), nullptr);
        // A scroll view narrows nothing. A label only partly inside it counts as scrolled away and
        // is dropped, while one wholly inside goes on to the next ancestor.
        if (qobject_cast<platform::ScrollView*>(up)) {
            if (!within(frame, shown)) {
                return std::nullopt;
            }
            continue;
        }
        area = area.intersected(shown);
    }
    return area;
}

// Where the view above hides what lies under it, in window coordinates (empty when it hides
// nothing).
QRectF coverOf(View* above, double scale) {
    if (auto* label = qobject_cast<Label*>(above)) {
        // A label above covers only where its ink lies, not its whole frame, and text with no
        // alpha covers nothing.
        return label->textColor().alpha() == 0
                   ? QRectF()
                   : label->convertRectToView(united(labelInk(label, scale)), nullptr);
    }
    return showsContent(above) ? above->convertRectToView(above->bounds(), nullptr) : QRectF();
}

}  // namespace

QList<TextMisfit> textMisfits(View* root, double scale) {
    QList<Painted> painted;
    collect(root, painted);
    QList<TextMisfit> misfits;
    for (const Painted& item : std::as_const(painted)) {
        auto* label = qobject_cast<Label*>(item.view);
        if (!label || label->text().trimmed().isEmpty() || label->textColor().alpha() == 0 ||
            !isShown(label)) {
            continue;
        }
        const std::optional<QRectF> area = visibleArea(label);
        if (!area) {
            continue;
        }
        const QList<QRectF> inks = labelInk(label, scale);
        const QRectF ink = united(inks);
        const QRectF inWindow = label->convertRectToView(ink, nullptr);
        // A label whose lines are all blank, or whose ink lies wholly outside the area, has
        // nothing to judge.
        if (ink.isNull() || !inWindow.intersects(*area)) {
            continue;  // nothing on screen
        }
        // What lies above the text; one view over all of it hides the label (a parked panel).
        QList<std::pair<View*, QRectF>> covers;
        bool hidden = false;
        for (const Painted& above : std::as_const(painted)) {
            // Only views drawn later that pass isShown can cover the text.
            if (above.order <= item.order || !isShown(above.view)) {
                continue;
            }
            const QRectF cover = coverOf(above.view, scale);
            if (cover.isEmpty()) {
                continue;
            }
            // One cover holding all the visible text marks a parked label, which is skipped
            // entirely; covers over only part of it are reported below.
            hidden = hidden || cover.contains(inWindow.intersected(*area));
            covers.append({above.view, cover});
        }
        if (hidden) {
            continue;
        }
        auto report = [&](const QString& problem) { misfits.append({label->text(), problem}); };

        const QString shown = label->visibleLines().join(QString());
        if (withoutSpaces(shown) != withoutSpaces(label->text())) {
            // The shown lines are joined with '|' in the message, so the place where they were cut
            // can be seen.
            report(QStringLiteral("cut to \"%1\"").arg(label->visibleLines().join(u'|')));
        }
        // This compares in the label's own coordinates; the next check compares in window
        // coordinates.
        if (!within(ink, label->bounds())) {
            report(QStringLiteral("drawn at %1, outside the label %2")
                       .arg(rectText(ink), rectText(label->bounds())));
        }
        if (!within(inWindow, *area)) {
            report(QStringLiteral("drawn at %1 in the window, clipped to %2")
                       .arg(rectText(inWindow), rectText(*area)));
        }
        for (const auto& [above, cover] : std::as_const(covers)) {
            for (const QRectF& line : inks) {
                const QRectF under =
                    cover.intersected(label->convertRectToView(line, nullptr)).intersected(*area);
                // An overlap must exceed the slack both ways. The break reports each covering view
                // once per label, even when it crosses several lines.
                if (under.width() > kSlack && under.height() > kSlack) {
                    report(QStringLiteral("covered at %1 by a %2 \"%3\"")
                               .arg(rectText(under),
                                    QString::fromLatin1(above->metaObject()->className()),
                                    above->displayedText()));
                    break;
                }
            }
        }
    }
    return misfits;
}

// Because the list is in preorder, the view's subtree is one contiguous run, and `last` ends as
// the index of its final member.
QList<QRectF> contentAbove(View* root, View* view, double scale) {
    QList<Painted> painted;
    collect(root, painted);
    int last = -1;  // the last view of `view`'s own tree
    for (const Painted& item : std::as_const(painted)) {
        // A view missing from the list, hidden or not under root, leaves `last` at -1, and the
        // result is empty.
        if (item.view == view || (last >= 0 && item.view->isDescendantOfView(view))) {
            last = item.order;
        }
    }
    QList<QRectF> covers;
    for (const Painted& item : std::as_const(painted)) {
        // Only shown views drawn after the whole subtree count, so the view's own subviews never
        // count as covering it.
        if (last < 0 || item.order <= last || !isShown(item.view)) {
            continue;
        }
        const QRectF cover = coverOf(item.view, scale);
        if (!cover.isEmpty()) {
            covers.append(cover);
        }
    }
    return covers;
}

std::string describeMisfits(const QList<TextMisfit>& misfits) {
    std::string out;
    for (const TextMisfit& misfit : misfits) {
        // Each misfit gives one line: the quoted text, then its problem.
        out += "\"" + misfit.text.toStdString() + "\": " + misfit.problem.toStdString() + "\n";
    }
    return out;
}

std::string scaleName(double scale) {
    // A scale of 1.5 gives "Scale1_5", because test parameter names may hold only letters, digits
    // and underscores.
    return "Scale" + QString::number(scale).replace(u'.', u'_').toStdString();
}

QString rectText(const QRectF& r) {
    // Each number is shown with one decimal, as in (10.0, 20.5, 100.0 x 44.0).
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(r.x(), 0, 'f', 1)
        .arg(r.y(), 0, 'f', 1)
        .arg(r.width(), 0, 'f', 1)
        .arg(r.height(), 0, 'f', 1);
}

}  // namespace testsupport

/*
 * Finds text fields that have a caption label to their left, and checks from a grab of the window
 * that typed text and the caret line up with the label's baseline. labelledInputs pairs each shown
 * field with the nearest qualifying label and orders the pairs by the field's top. baselineMisfit
 * types into one field, grabs the window and compares pixel rows found by inkRows with rows found
 * by a scan for caret blue. Geometry goes to window points through inWindow and then to image
 * pixels by multiplying by the window's scale. baselineMisfit changes the field's text and focus.
 */
#include "support/InputBaselines.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/KeyboardHelpers.h"
#include "support/UiHelpers.h"

namespace testsupport {
namespace {

// The widest horizontal gap, in window points, from a label's right edge to a field's left edge;
// it also starts the nearest-label search, so a label farther away is never chosen.
constexpr qreal kMostGap = 24;
// Capitals that end on the baseline.
const QString kCapitals = QStringLiteral("ABCDEFGHIKLMNOPRSTUVWXYZ");
// Every letter here is in kCapitals, so the typed ink has no descenders and its lowest row is the
// baseline.
const QString kTyped = QStringLiteral("HELM");

// True when some ancestor of view, not the view itself, is a Button; the walk ends at the root,
// whose superview is null.
bool isButtonTitle(const platform::View* view) {
    for (const platform::View* v = view->superview(); v; v = v->superview()) {
        if (qobject_cast<const platform::Button*>(v)) {
            return true;
        }
    }
    return false;
}

// A null target view converts to the window's own coordinates, in points.
QRectF inWindow(const platform::View* view, const QRectF& rect) {
    return view->convertRectToView(rect, nullptr);
}

// The pixels of a window rectangle (in points) at `scale`.
QRect pixelsOf(const QRectF& rect, qreal scale, const QImage& drawn) {
    // toAlignedRect rounds outward to whole pixels, and the intersection keeps later pixelColor
    // calls inside the image; e.g. a rect at (10.3, 4) sized 5 by 8 at scale 2 becomes pixel
    // columns 20..30 and rows 8..23.
    return QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect() & drawn.rect();
}

// Each channel must be within 23 of (66, 107, 242), so the caret's blended edge pixels still
// count.
bool isCaretBlue(const QColor& c) {
    return std::abs(c.red() - 66) < 24 && std::abs(c.green() - 107) < 24 &&
           std::abs(c.blue() - 242) < 24;
}

// The rows holding ink of `text` in `pixels`: pixels at least half way from the area's
// commonest lightness (its background) to the text's.
struct InkRows {
    // Both stay -1 when no row held ink.
    int top = -1;
    int bottom = -1;
};
InkRows inkRows(const QImage& drawn, const QRect& pixels, const QColor& text) {
    // A lightness histogram of the area; its most frequent value is taken as the background.
    QList<int> count(256, 0);
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            ++count[drawn.pixelColor(x, y).lightness()];
        }
    }
    // On a tie, max_element keeps the lowest lightness.
    const int background = int(std::max_element(count.begin(), count.end()) - count.begin());
    // E.g. a background of 255 and black text of 0 give 127.5, so only pixels darker than
    // lightness 127.5 count as ink.
    const qreal half = std::abs(text.lightness() - background) / 2.0;
    InkRows rows;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            // Caret-blue pixels are skipped so the caret is not read as text; the first ink pixel
            // found in a row marks that row and breaks to the next, leaving top at the first ink
            // row and bottom at the last.
            if (!isCaretBlue(c) && std::abs(c.lightness() - background) > half) {
                rows.top = rows.top < 0 ? y : rows.top;
                rows.bottom = y;
                break;
            }
        }
    }
    return rows;
}

// Where, in window points, the label draws its first letter.
QRectF firstLetter(const platform::Label* label) {
    // The first visible line's first character decides the horizontal span; the vertical span is
    // the label's whole bounds, so inkRows sees the glyph's full height.
    const QStringList lines = label->visibleLines();
    const QRectF area = label->textRect();
    const QFontMetricsF metrics(label->fontForDrawing());
    const qreal width = metrics.horizontalAdvance(lines.value(0));
    qreal x = area.left();
    // Centered and right-aligned text starts after the spare width: in a 100-point text rect, a
    // 60-point line starts 20 points in when centered and 40 points in when right-aligned.
    if (label->textAlignment() == platform::TextAlignment::Center) {
        x += (area.width() - width) / 2;
    } else if (label->textAlignment() == platform::TextAlignment::Right) {
        x += area.width() - width;
    }
    const qreal letter = metrics.horizontalAdvance(lines.value(0).left(1));
    return inWindow(label, QRectF(x, label->bounds().top(), letter, label->bounds().height()));
}

}  // namespace

QList<LabelledInput> labelledInputs(platform::View* root) {
    QList<platform::Label*> labels;
    // Candidate labels are shown, have text, are not a button's title and are not fully
    // transparent.
    for (platform::Label* label : findViewsOfType<platform::Label>(root)) {
        if (isShown(label) && !label->text().isEmpty() && !isButtonTitle(label) &&
            label->textColor().alpha() > 0) {
            labels.append(label);
        }
    }
    QList<LabelledInput> rows;
    for (platform::TextField* input : findViewsOfType<platform::TextField>(root)) {
        if (!isShown(input)) {
            continue;
        }
        const QRectF field = inWindow(input, input->bounds());
        std::optional<LabelledInput> nearest;
        qreal nearestGap = kMostGap;
        for (platform::Label* label : labels) {
            const QRectF caption = inWindow(label, label->bounds());
            // gap is positive when the label lies wholly left of the field; the lower bound of -1
            // allows a one-point overlap.
            const qreal gap = field.left() - caption.right();
            // The vertical overlap must cover at least half of the shorter of the two heights.
            const qreal overlap =
                std::min(field.bottom(), caption.bottom()) - std::max(field.top(), caption.top());
            // Because the test is <= and nearestGap narrows, a later label at an equal gap
            // replaces an earlier one.
            if (gap >= -1 && gap <= nearestGap &&
                overlap >= std::min(field.height(), caption.height()) / 2) {
                nearest = LabelledInput{label, input};
                nearestGap = gap;
            }
        }
        if (nearest) {
            rows.append(*nearest);
        }
    }
    // std::sort is not stable, so fields with equal tops may come in either order.
    std::sort(rows.begin(), rows.end(), [](const LabelledInput& a, const LabelledInput& b) {
        return inWindow(a.input, a.input->bounds()).top() <
               inWindow(b.input, b.input->bounds()).top();
    });
    return rows;
}

QString baselineMisfit(platform::Window* window, const LabelledInput& row) {
    // Only a first letter from kCapitals ends on the baseline, so only then does the label's
    // lowest ink row give its baseline.
    const QString first = row.label->visibleLines().value(0).left(1);
    if (first.isEmpty() || !kCapitals.contains(first)) {
        return QStringLiteral(
                   "the label \"%1\" does not start with a capital that ends on the "
                   "baseline: its baseline cannot be read")
            .arg(row.label->text());
    }
    // Emptying and focusing the field first means only kTyped is drawn and the caret is shown.
    row.input->setText({});
    row.input->becomeFirstResponder();
    typeText(window, kTyped);
    // A field that refused or altered the keys is reported before any pixels are read.
    if (row.input->text() != kTyped) {
        return QStringLiteral("typing gave \"%1\"").arg(row.input->text());
    }
    const qreal scale = window->scale();
    // One grab serves all three measurements, so they come from the same frame.
    const QImage drawn = window->grab().toImage();
    const InkRows label =
        inkRows(drawn, pixelsOf(firstLetter(row.label), scale, drawn), row.label->textColor());
    const QRect area = pixelsOf(
        inWindow(row.input, row.input->textRectForBounds(row.input->bounds())), scale, drawn);
    const InkRows typed = inkRows(drawn, area, row.input->textColor());
    InkRows caret;
    // Caret rows are the rows of the text area that hold at least one caret-blue pixel.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isCaretBlue(drawn.pixelColor(x, y))) {
                caret.top = caret.top < 0 ? y : caret.top;
                caret.bottom = y;
                break;
            }
        }
    }
    // If any of the three drew no ink, the check ends here and names each missing part.
    if (label.bottom < 0 || typed.bottom < 0 || caret.bottom < 0) {
        return QStringLiteral("not drawn:%1%2%3")
            .arg(label.bottom < 0 ? QStringLiteral(" the label") : QString(),
                 typed.bottom < 0 ? QStringLiteral(" the typed text") : QString(),
                 caret.bottom < 0 ? QStringLiteral(" the caret") : QString());
    }
    // Secure entry shows bullets, whose ink ends above the baseline by the font's own measure.
    QPainterPath bullet;
    bullet.addText(0, 0, row.input->font(), QString(QChar(0x2022)));
    // For a plain field the offset is 0, so the typed ink should end on the label's lowest ink
    // row; for a secure field the bullet path's bottom (y 0 is the baseline, so above it is
    // negative) moves the expected row up.
    const qreal bulletBottom = row.input->isSecureTextEntry() ? bullet.boundingRect().bottom() : 0;
    // E.g. a bulletBottom of -2.4 at scale 2 gives lround(-4.8) = -5, so with the label's ink
    // ending on row 100 the typed ink should end on row 95.
    const int expected = label.bottom + int(std::lround(bulletBottom * scale));
    QStringList wrong;
    // A difference of one pixel row either way is accepted.
    if (std::abs(typed.bottom - expected) > 1) {
        wrong << QStringLiteral(
                     "typed text's ink ends on row %1, the label's baseline is row %2 "
                     "(the typed ink should end on row %3)")
                     .arg(typed.bottom)
                     .arg(label.bottom)
                     .arg(expected);
    }
    // The caret must reach down at least to the label's baseline row and must start no lower than
    // the typed capitals' top row.
    if (caret.bottom < label.bottom || caret.top > typed.top) {
        wrong << QStringLiteral("caret on rows %1-%2, the typed capitals on rows %3-%4")
                     .arg(caret.top)
                     .arg(caret.bottom)
                     .arg(typed.top)
                     .arg(typed.bottom);
    }
    // The result is empty when nothing was wrong; otherwise the problems are joined by semicolons.
    return wrong.join(QStringLiteral("; "));
}

}  // namespace testsupport

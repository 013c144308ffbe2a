/*
 * Builds the QFonts the framework hands out, and wraps and measures text with Qt's text layout.
 * Every font passes through makeFont, which fixes its pixel size, weight, slant and hinting.
 * wrapText splits text at newlines, has wrapParagraph break each paragraph into line ranges, and
 * cuts the last allowed line by the break mode. sizeWithFontConstrainedToSizeLineBreakMode turns a
 * height into a line limit, wraps with it, and measures the widest line.
 */
#include "platform/ui/Font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// The pixel size is the point size rounded, and at least one: 12.6 gives 13, and 0.4 gives 1.
QFont makeFont(const QString& family, qreal size, bool bold, bool italic) {
    QFont font(family);
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleHint(QFont::SansSerif);
    // Drawn glyphs must not depend on the screen's hinting: tests compare pictures.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Start and length of one line, as character offsets into its paragraph.
struct Wrapped {
    int start = 0;
    int length = 0;
};

// Line ranges of one paragraph wrapped into `width`.
QList<Wrapped> wrapParagraph(const QString& paragraph, const QFont& font, qreal width,
                             LineBreakMode mode) {
    QList<Wrapped> lines;
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(mode == LineBreakMode::CharacterWrap
                           ? QTextOption::WrapAnywhere
                           : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A negative width is taken as zero, so each line holds as little as the wrap mode allows.
        line.setLineWidth(std::max<qreal>(width, 0));
        lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    // An empty paragraph, as between two newlines in a row, still takes one empty line, so blank
    // lines keep their height.
    if (lines.isEmpty()) {
        lines.append({0, 0});
    }
    return lines;
}

// Drops trailing whitespace, including the space a word-wrapped line ended at.
QString trimmedEnd(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) {
        --end;
    }
    return text.left(end);
}

}  // namespace

QFont Font::systemFontOfSize(qreal size) {
    return makeFont(QString::fromLatin1(kSansFamily), size, false, false);
}

void Font::loadFaces() {
    for (const bool bold : {false, true}) {
        // The measured height is thrown away; measuring is what makes Qt find and open the regular
        // and bold faces.
        static_cast<void>(
            QFontMetricsF(makeFont(QString::fromLatin1(kSansFamily), 12, bold, false)).height());
    }
}

QFont Font::boldSystemFontOfSize(qreal size) {
    return makeFont(QString::fromLatin1(kSansFamily), size, true, false);
}

QFont Font::fontWithNameSize(const QString& name, qreal size) {
    // Helvetica and Arial names map to the sans family with bold and italic read from the name;
    // any other name that is not installed maps to the fallback family.
    const bool metricStandIn = name.startsWith(QLatin1String("Helvetica"), Qt::CaseInsensitive) ||
                               name.startsWith(QLatin1String("Arial"), Qt::CaseInsensitive);
    const bool bold = name.contains(QLatin1String("Bold"), Qt::CaseInsensitive);
    const bool italic = name.contains(QLatin1String("Oblique"), Qt::CaseInsensitive) ||
                        name.contains(QLatin1String("Italic"), Qt::CaseInsensitive);
    // The Bold and Italic words of an installed family's name are not applied to it.
    if (!metricStandIn && QFontDatabase::hasFamily(name)) {
        // A family installed here (the word tool's fonts) is itself.
        return makeFont(name, size, false, false);
    }
    return makeFont(QString::fromLatin1(metricStandIn ? kSansFamily : kFallbackFamily), size, bold,
                    italic);
}

QFont Font::fontWithSize(const QFont& font, qreal size) {
    QFont sized = font;
    sized.setPixelSize(std::max(1, int(std::lround(size))));
    return sized;
}

qreal Font::pointSize(const QFont& font) {
    // A font made here has a pixel size; one made elsewhere with only a point size has a
    // pixelSize() of -1 and answers its point size instead.
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

qreal Font::lineHeight(const QFont& font) {
    return QFontMetricsF(font).lineSpacing();
}

QStringList Font::wrapText(const QString& text, const QFont& font, qreal width, int maxLines,
                           LineBreakMode mode) {
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    QStringList out;
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs[p];
        const QList<Wrapped> lines = wrapParagraph(paragraph, font, width, mode);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const bool last = maxLines > 0 && out.size() == maxLines - 1;
            const bool more = i + 1 < lines.size() || p + 1 < paragraphs.size();
            if (!last || !more) {
                out.append(trimmedEnd(paragraph.mid(lines[i].start, lines[i].length)));
                continue;
            }
            // The last line allowed, with text left over.
            const QString paragraphRest = paragraph.mid(lines[i].start);
            // The truncation modes see all remaining text, with later paragraphs joined by spaces
            // and runs of whitespace folded by simplified(); Clip keeps only the rest of the
            // current paragraph.
            QString rest = paragraphRest;
            for (qsizetype q = p + 1; q < paragraphs.size(); ++q) {
                rest += QLatin1Char(' ') + paragraphs[q];
            }
            const QFontMetricsF metrics(font);
            switch (mode) {
                case LineBreakMode::WordWrap:
                case LineBreakMode::CharacterWrap:
                    out.append(trimmedEnd(paragraph.mid(lines[i].start, lines[i].length)));
                    break;
                case LineBreakMode::Clip:
                    out.append(trimmedEnd(paragraphRest));
                    break;
                case LineBreakMode::HeadTruncation:
                    out.append(metrics.elidedText(rest.simplified(), Qt::ElideLeft, width));
                    break;
                case LineBreakMode::TailTruncation:
                    out.append(metrics.elidedText(rest.simplified(), Qt::ElideRight, width));
                    break;
                case LineBreakMode::MiddleTruncation:
                    out.append(metrics.elidedText(rest.simplified(), Qt::ElideMiddle, width));
                    break;
            }
            return out;
        }
    }
    return out;
}

QSizeF Font::sizeWithFont(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    return QSizeF(std::ceil(metrics.horizontalAdvance(text)), std::ceil(metrics.lineSpacing()));
}

QSizeF Font::sizeWithFontConstrainedToSizeLineBreakMode(const QString& text, const QFont& font,
                                                        const QSizeF& size, LineBreakMode mode) {
    const qreal line = lineHeight(font);
    int maxLines = 0;
    // A height of at least half the largest qreal counts as unbounded and leaves maxLines at 0.
    // Otherwise the height holds whole lines: 40 with 17-point lines gives 2, and 10 still gives
    // 1.
    if (size.height() < std::numeric_limits<qreal>::max() / 2 && line > 0) {
        maxLines = std::max(1, int(std::floor(size.height() / line)));
    }
    const QStringList lines = wrapText(text, font, size.width(), maxLines, mode);
    const QFontMetricsF metrics(font);
    qreal width = 0;
    for (const QString& l : lines) {
        width = std::max(width, metrics.horizontalAdvance(l));
    }
    // The widest line is capped at the given width, since an unwrapped Clip line can measure
    // wider.
    width = std::min(width, size.width());
    return QSizeF(std::ceil(width), std::ceil(line * lines.size()));
}

}  // namespace platform

// Font: the phone framework's font lookups, answered with QFonts sized in points.
//
// Scene coordinates are points, so a font's pixel size is its point size. Liberation Sans stands
// in for the system font and for every Helvetica and Arial face ("Helvetica-Bold", "ArialMT",
// "Arial-BoldMT"...); any other name gets DejaVu Sans. Faces named "Bold" are bold and faces
// named "Oblique" or "Italic" are italic, whatever the family.
//
// It also measures and wraps text the way the phone's string drawing does, for labels, buttons
// and text inputs alike.
//
// Not reproduced: font objects with their own metrics (use QFontMetricsF), font name listings.
#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace platform {

enum class TextAlignment { Left, Center, Right };
enum class LineBreakMode {
    WordWrap,
    CharacterWrap,
    Clip,
    HeadTruncation,
    TailTruncation,
    MiddleTruncation,
};

class Font {
public:
    static constexpr const char* kSansFamily = "Liberation Sans";
    static constexpr const char* kFallbackFamily = "DejaVu Sans";

    static QFont systemFontOfSize(qreal size);
    static QFont boldSystemFontOfSize(qreal size);
    static QFont fontWithNameSize(const QString& name, qreal size);
    // The same face at another size (sizes below one point become one point).
    static QFont fontWithSize(const QFont& font, qreal size);
    // The size in points a font was made with.
    static qreal pointSize(const QFont& font);
    // The distance from one line's baseline to the next.
    static qreal lineHeight(const QFont& font);
    // Reads the machine's font list and opens the system faces, which the first text measured
    // would otherwise wait for. Any thread, once the application object exists.
    static void loadFaces();

    // Breaks `text` into the lines drawn in `width` (at most `maxLines`, 0 = any). Words that do
    // not fit a line are broken anywhere. When lines are left over, the last line shows the rest
    // of the text: cut by the truncation modes with an ellipsis, unwrapped (to be clipped) in Clip
    // mode, as wrapped otherwise. Newlines start new lines; trailing spaces are dropped.
    static QStringList wrapText(const QString& text, const QFont& font, qreal width, int maxLines,
                                LineBreakMode mode);
    // One line of text, unwrapped (whole points, rounded up).
    static QSizeF sizeWithFont(const QString& text, const QFont& font);
    // Wrapped into size.width(), as many whole lines as size.height() holds (at least one).
    static QSizeF sizeWithFontConstrainedToSizeLineBreakMode(const QString& text, const QFont& font,
                                                             const QSizeF& size,
                                                             LineBreakMode mode);
};

}  // namespace platform

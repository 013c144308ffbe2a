// Label: the phone framework's read-only text view.
//
// Text is wrapped into the bounds (numberOfLines 1 by default, 0 = as many as fit), cut by the
// line-break mode on the last line, centred vertically and aligned horizontally. With
// adjustsFontSizeToFitWidth a one-line label shrinks its font, a point at a time, down to
// minimumFontSize before it truncates. Like the phone, a label made in code has an opaque white
// background and takes no touches; set a clear (invalid) colour for transparent labels.
//
// Not reproduced: attributed text, baseline adjustment, the enabled (greyed) look.
#pragma once

#include <QFont>

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace platform {

class Label : public View {
    Q_OBJECT
public:
    explicit Label(const QRectF& frame = {}, QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    qreal minimumFontSize() const { return m_minimumFontSize; }
    void setMinimumFontSize(qreal size);
    // No shadow while the colour is invalid (the default).
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor& color);
    QPointF shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(const QPointF& offset);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    QColor highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(const QColor& color);

    // What drawing uses now: the font after shrinking, and the lines with their cuts.
    QFont fontForDrawing() const;
    QStringList visibleLines() const;
    // Where the lines go in bounds coordinates (vertically centred).
    QRectF textRect() const;

    QSizeF sizeThatFits(const QSizeF& size) const override;
    QString displayedText() const override { return m_text; }
    void drawRect(QPainter& painter, const QRectF& rect) override;

signals:
    // The font changed, so the text's size did (a button places its title by it).
    void fontChanged();

private:
    struct TextLayout {
        QFont font;
        QStringList lines;
        QRectF rect;
    };
    TextLayout layoutText() const;
    void changed();

    QString m_text;
    QFont m_font;
    QColor m_textColor = Qt::black;
    TextAlignment m_alignment = TextAlignment::Left;
    int m_numberOfLines = 1;
    LineBreakMode m_lineBreakMode = LineBreakMode::TailTruncation;
    bool m_adjustsFontSize = false;
    qreal m_minimumFontSize = 0;
    QColor m_shadowColor;
    QPointF m_shadowOffset{0, -1};
    bool m_highlighted = false;
    QColor m_highlightedTextColor;
};

}  // namespace platform

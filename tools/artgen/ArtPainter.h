// Base of the painters, one per manifest kind. A painter names the options it reads, so the
// generator can refuse a misspelt option or value before anything is drawn.
#pragma once

#include <QList>
#include <QStringList>

#include "ArtItem.h"

class QPainter;

class ArtPainter {
public:
    enum class OptionType { Choice, Colour, Glyph, Number, Text };
    struct Option {
        QString key;
        OptionType type;
        QStringList choices = {};  // for Choice
        bool required = false;
    };

    virtual ~ArtPainter() = default;
    virtual QList<Option> options() const = 0;
    // Whether a "…_btn" item of this kind also gets its pressed "…_btn1" twin.
    virtual bool hasPressedTwin() const { return false; }
    // Empty when the item's options suit this painter, else the reason.
    QString check(const ArtItem& item) const;
    // Draws the item on a transparent canvas whose coordinates are the item's points.
    virtual void paint(QPainter& p, const ArtItem& item, ArtState state) const = 0;

protected:
    // For rules between options, such as "glyph or caption".
    virtual QString checkMore(const ArtItem& item) const { return {}; }
};

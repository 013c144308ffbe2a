/*
 * Checks an item's options against the painter's declared list and returns the first problem as
 * text. Every given key must be declared and fit its declared type, and every required key must be
 * present. After that, checkMore may add rules between options.
 */
#include "ArtPainter.h"

#include <algorithm>

#include "Glyphs.h"

QString ArtPainter::check(const ArtItem& item) const {
    const QList<Option> known = options();
    // QHash order is arbitrary, so when several options are wrong, which one gets reported can
    // differ between runs.
    for (auto it = item.options.cbegin(); it != item.options.cend(); ++it) {
        const auto declared = std::find_if(known.cbegin(), known.cend(),
                                           [&](const Option& o) { return o.key == it.key(); });
        if (declared == known.cend()) {
            QStringList keys;
            for (const Option& o : known) {
                keys.append(o.key);
            }
            return QStringLiteral("kind %1 has no option \"%2\" (it takes: %3)")
                .arg(item.kind, it.key(), keys.join(QLatin1String(", ")));
        }
        const QString& value = it.value();
        switch (declared->type) {
            case OptionType::Choice:
                if (!declared->choices.contains(value)) {
                    return QStringLiteral("%1=%2: expected one of %3")
                        .arg(it.key(), value, declared->choices.join(QLatin1String(", ")));
                }
                break;
            case OptionType::Colour:
                // Accepts any colour text QColor understands, named colours as well as hex.
                if (!QColor::isValidColorName(value)) {
                    return QStringLiteral("%1=%2: not a colour (#rrggbb)").arg(it.key(), value);
                }
                break;
            case OptionType::Glyph:
                if (!Glyphs::has(value)) {
                    return QStringLiteral("%1=%2: no such glyph (known: %3)")
                        .arg(it.key(), value, Glyphs::names().join(QLatin1String(", ")));
                }
                break;
            case OptionType::Number: {
                bool ok = false;
                value.toDouble(&ok);
                if (!ok) {
                    return QStringLiteral("%1=%2: not a number").arg(it.key(), value);
                }
                break;
            }
            case OptionType::Text:
                break;
        }
    }
    // Required keys are looked at only after every given key has passed.
    for (const Option& o : known) {
        if (o.required && !item.options.contains(o.key)) {
            return QStringLiteral("kind %1 needs option \"%2\"").arg(item.kind, o.key);
        }
    }
    // The subclass rule sees only options that passed all the checks above.
    return checkMore(item);
}

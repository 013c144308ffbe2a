/*
 * Reads an item's option text as a colour, number or yes/no flag, falling back when the option is
 * absent or unparsable, and derives its base name and a stable seed.
 */
#include "ArtItem.h"

QString ArtItem::option(const QString& key, const QString& fallback) const {
    return options.value(key, fallback);
}

QColor ArtItem::colour(const QString& key, const QColor& fallback) const {
    const QColor c = QColor::fromString(option(key));
    return c.isValid() ? c : fallback;
}

double ArtItem::number(const QString& key, double fallback) const {
    bool ok = false;
    const double v = option(key).toDouble(&ok);
    return ok ? v : fallback;
}

bool ArtItem::flag(const QString& key) const {
    return option(key) == QLatin1String("yes");
}

bool ArtItem::isJpeg() const {
    return name.endsWith(QLatin1String(".jpg"));
}

QString ArtItem::baseName() const {
    if (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".png"))) {
        return name.left(name.size() - 4);
    }
    return name;
}

// Hashes only folder and base name, so "a.png" and "a.jpg" in one folder get the same seed, as do
// a button and its pressed twin.
quint32 ArtItem::seed() const {
    // FNV-1a: qHash is salted per process and would change the art from build to build.
    quint32 h = 2166136261u;
    const QByteArray bytes = (folder + QLatin1Char('/') + baseName()).toUtf8();
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

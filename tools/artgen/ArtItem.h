// One picture the art manifest asks for: where it goes, how it is drawn, with which options.
#pragma once

#include <QColor>
#include <QHash>
#include <QSizeF>
#include <QString>

// Pressed is also the highlighted or selected look; the generator draws it for the "…1" twins.
enum class ArtState { Normal, Pressed };

class ArtItem {
public:
    QString folder;  // package-relative folder of the section: "styles/Wood" or "common"
    QString name;    // relative to the folder, as screens ask for it (no "@2x")
    QString kind;
    QSizeF size;  // in points; the 1x file has this many pixels
    QHash<QString, QString> options;
    QString source;  // manifest file and line, for messages
    int line = 0;

    QString option(const QString& key, const QString& fallback = {}) const;
    // Options are checked before drawing, so these read valid text or fall back.
    QColor colour(const QString& key, const QColor& fallback) const;
    double number(const QString& key, double fallback) const;
    bool flag(const QString& key) const;  // "yes" or "no"

    bool isJpeg() const;
    QString baseName() const;  // name without a ".png"/".jpg" ending
    // Stable across runs and machines, so the textures of every build look the same.
    quint32 seed() const;
};

// The one place screens get their interface art. A screen names a picture relative to the theme
// ("FacHome/fa_xzz_btn") and receives the current theme's picture from the package folder
// styles/<theme>/. The theme's name is read from user defaults on every lookup ("STYLE_TYPE_KEY",
// "Wood" when absent), so a change takes effect at the next lookup. Album colours are the PNG files
// of the theme's "colors" folder; "common" holds art no theme changes.
//
// A lookup without an extension gets ".png"; the platform's loader prefers the "@2x" twin. A
// missing or unreadable picture is a null image, an unknown theme makes every lookup null.
// Names cannot leave the package: theme and colour names holding "/" or a ".." component and art
// names that are absolute or hold a ".." component are refused with a log line (null image).
//
// Loaded pictures are kept in a cache keyed by full path (which names the theme), bounded by
// memory, so a screen's lookups cost little and a new theme never returns the old theme's art.
// The package is read-only while the application runs, so a cached picture never goes stale.
// Main thread only, apart from the first call of sharedPublicStyleManager.
#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class PublicStyleManager {
public:
    // The single instance, made on first use (thread-safe).
    static PublicStyleManager& sharedPublicStyleManager();

    QString currentStyle() const;
    // Stores the theme's name; a null or empty name, or one that could leave the styles folder,
    // is ignored (the latter with a log line).
    void setCurrentStyle(const QString& style);

    QString styleFolderPath() const;   // <package>/styles
    QString commonFolderPath() const;  // <package>/common

    [[nodiscard]] QImage getStyledImage(const QString& name);
    // `type` is the extension used when the name has none ("jpg").
    [[nodiscard]] QImage getStyledImageWithTypeWithType(const QString& name, const QString& type);
    // A null, empty or blank colour name means the default colour "al_sl_ys1_bg"; any other name
    // is used as given, ".png" always added.
    [[nodiscard]] QImage getStyledFolderTitleImage(const QString& colorName);
    // Full paths of the current theme's colour pictures, in directory-listing order: entries whose
    // extension is "png" in any case and whose name holds no "@2x". Empty without a colour folder.
    [[nodiscard]] QStringList getColorsImagePathArray() const;
    [[nodiscard]] QImage getCommonImage(const QString& name);

    // The theme folders under styles/ (directories only, listing order), made once per package
    // folder and kept. No value (and "Error: styles folder not existed!" logged) when styles/ is
    // missing; the next call looks again.
    [[nodiscard]] std::optional<QStringList> styleArray();

    // Starts reading the current theme's pictures of these names (as getStyledImage names them;
    // `type` as getStyledImageWithTypeWithType's) on the thread pool, so the screen built next
    // finds them read: a lookup of a picture whose read has not started reads it itself, one
    // whose read runs waits for it. Names that are refused or already cached are skipped.
    void prefetchStyledImages(const QStringList& names,
                              const QString& type = QStringLiteral("png"));

    PublicStyleManager(const PublicStyleManager&) = delete;
    PublicStyleManager& operator=(const PublicStyleManager&) = delete;
    PublicStyleManager(PublicStyleManager&&) = delete;
    PublicStyleManager& operator=(PublicStyleManager&&) = delete;

private:
    PublicStyleManager();
    ~PublicStyleManager() = default;

    // styles/<current theme>, or nothing (logged) when the theme's name is refused.
    std::optional<QString> currentStyleFolderPath() const;
    QImage styledImage(const QString& name, const QString& defaultType);
    QImage cachedImage(const QString& path);

    struct PendingImage;

    QCache<QString, QImage> m_images;
    // Reads started by prefetchStyledImages and not yet asked for, by full path.
    QHash<QString, std::shared_ptr<PendingImage>> m_pending;
    QString m_styleArrayFolder;  // the styles folder m_styleArray was listed from
    std::optional<QStringList> m_styleArray;
};

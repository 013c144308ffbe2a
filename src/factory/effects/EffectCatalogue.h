// The effect browser's catalogue: five categories, each a list of pages of effect names, read from
// the package's property list "ColorTemplates.plist" (an XML property list whose root dictionary
// maps each category key to an array of pages, each page an array of strings).
//
// The file is outside input: anything but that shape (unknown or repeated keys, other value types,
// broken XML) is refused as a whole with a log line, and the catalogue is then empty, so the
// browser shows no thumbnails but stays usable. A category may have any number of pages; one the
// file leaves out is empty. Names are kept exactly as written; whether one maps to an effect is the
// dispatch's business.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class EffectCatalogue {
public:
    static constexpr int kCategoryCount = 5;
    static constexpr const char* kFileName = "ColorTemplates.plist";

    using Page = QStringList;

    // The category keys in display order: "Common", "Vintage", "Colors", "Symmetry", "Art".
    static const std::array<QString, kCategoryCount>& categoryKeys();

    // The package's catalogue; an empty one (logged) when the file is missing or malformed.
    [[nodiscard]] static EffectCatalogue loadFromPackage();

    // The catalogue in `data`, or nullopt when it is malformed; `error` then says why.
    [[nodiscard]] static std::optional<EffectCatalogue> fromPropertyList(const QByteArray& data,
                                                                         QString* error = nullptr);

    // The pages of category index 0..4 (display order); empty for any other index.
    const QList<Page>& pages(int category) const;
    // The pages of the category with that key; empty for an unknown key.
    const QList<Page>& pages(const QString& categoryKey) const;

    // Every name of every page of every category, in display order (repeats kept).
    QStringList allNames() const;
    bool isEmpty() const;

private:
    std::array<QList<Page>, kCategoryCount> m_pages;
};

/*
 * Loads the effect browser's catalogue from a package property list and answers lookups on it. A
 * private XML walker accepts only one shape: a plist holding a dict whose keys are category names,
 * each followed by an array of pages, each page an array of strings. The first fault stops the
 * walk and records a line-numbered message. fromPropertyList parses into a fresh catalogue and
 * discards it on failure. loadFromPackage finds the file, logs any problem and returns an empty
 * catalogue instead. Categories are indexed by their position in categoryKeys, and lookups by
 * index or key return a shared empty list when out of range.
 */
#include "factory/effects/EffectCatalogue.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"

namespace {

// Reads the one shape the catalogue has; the first fault stops the walk with a message.
class CatalogueReader {
public:
    explicit CatalogueReader(const QByteArray& data) : m_xml(data) {}

    // `out` may be partly filled when this returns false, so callers must drop it, as
    // fromPropertyList does.
    bool read(std::array<QList<EffectCatalogue::Page>, EffectCatalogue::kCategoryCount>& out) {
        if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("plist")) {
            return fail(QStringLiteral("the root element is not <plist>"));
        }
        if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("dict")) {
            return fail(QStringLiteral("<plist> does not hold a <dict>"));
        }
        if (!readCategories(out)) {
            return false;
        }
        // readCategories has already consumed the dict's end tag, so any further start element
        // would be a second value inside <plist>.
        if (m_xml.readNextStartElement()) {
            return fail(QStringLiteral("<plist> holds more than one value"));
        }
        // Drains the remaining tokens so that a well-formedness error after the last value still
        // sets hasError.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
        }
        // fail(QString()) stores the XML reader's own message and returns false, so this is true
        // only when the reader saw no error.
        return !m_xml.hasError() || fail(QString());
    }

    QString error() const { return m_error; }

private:
    bool readCategories(
        std::array<QList<EffectCatalogue::Page>, EffectCatalogue::kCategoryCount>& out) {
        // seen[i] marks category i as read, so a repeated key is refused rather than merged with
        // or replacing the earlier pages.
        std::array<bool, EffectCatalogue::kCategoryCount> seen{};
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("key")) {
                return fail(QStringLiteral("expected <key> in the dictionary"));
            }
            // ErrorOnUnexpectedElement turns a child element inside <key> into an XML error, which
            // the check below reports.
            const QString key = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (m_xml.hasError()) {
                return fail(QString());
            }
            const auto& keys = EffectCatalogue::categoryKeys();
            const auto found = std::find(keys.begin(), keys.end(), key);
            if (found == keys.end()) {
                return fail(QStringLiteral("unknown category \"%1\"").arg(key));
            }
            // The key's position in display order, for example "Colors" gives 2, so its pages go
            // into out[2].
            const auto index = static_cast<std::size_t>(found - keys.begin());
            if (seen[index]) {
                return fail(QStringLiteral("category \"%1\" appears twice").arg(key));
            }
            seen[index] = true;
            // The element after each key must be its value array; other plist values such as
            // <dict> or <string> are refused.
            if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("array")) {
                return fail(QStringLiteral("category \"%1\" is not an <array>").arg(key));
            }
            if (!readPages(key, out[index])) {
                return false;
            }
        }
        // readNextStartElement also returns false at the dict's end tag, so only a reader error
        // counts as a failure here.
        return !m_xml.hasError() || fail(QString());
    }

    // Each child of the category array becomes one page; an empty inner array still adds an empty
    // page.
    bool readPages(const QString& key, QList<EffectCatalogue::Page>& pages) {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("array")) {
                return fail(QStringLiteral("a page of \"%1\" is not an <array>").arg(key));
            }
            EffectCatalogue::Page page;
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() != QLatin1String("string")) {
                    return fail(QStringLiteral("a name in \"%1\" is not a <string>").arg(key));
                }
                // Text is kept verbatim, including surrounding whitespace and empty strings.
                page.append(m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
                if (m_xml.hasError()) {
                    return fail(QString());
                }
            }
            if (m_xml.hasError()) {
                return fail(QString());
            }
            pages.append(page);
        }
        return !m_xml.hasError() || fail(QString());
    }

    // Records the fault (the XML reader's own message when `message` is empty); always false.
    bool fail(const QString& message) {
        m_error =
            message.isEmpty()
                ? QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(m_xml.errorString())
                : QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(message);
        return false;
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

}  // namespace

// This order defines the category indices used by m_pages and pages(int). The function-local
// static is built once, on first call.
const std::array<QString, EffectCatalogue::kCategoryCount>& EffectCatalogue::categoryKeys() {
    static const std::array<QString, kCategoryCount> keys{
        QStringLiteral("Common"), QStringLiteral("Vintage"), QStringLiteral("Colors"),
        QStringLiteral("Symmetry"), QStringLiteral("Art")};
    return keys;
}

// An empty path or a failed open both mean the file is missing; either case logs and returns the
// default, empty catalogue.
EffectCatalogue EffectCatalogue::loadFromPackage() {
    const QString path =
        platform::Bundle::main().pathForResource(QString::fromLatin1(kFileName), QString());
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        platform::log(QStringLiteral("The effect catalogue %1 is missing from the package")
                          .arg(QString::fromLatin1(kFileName)));
        return {};
    }
    QString error;
    std::optional<EffectCatalogue> catalogue = fromPropertyList(file.readAll(), &error);
    if (!catalogue) {
        platform::log(QStringLiteral("The effect catalogue %1 is malformed, %2")
                          .arg(QString::fromLatin1(kFileName), error));
        return {};
    }
    // Moves the parsed pages out of the optional instead of copying them.
    return *std::move(catalogue);
}

std::optional<EffectCatalogue> EffectCatalogue::fromPropertyList(const QByteArray& data,
                                                                 QString* error) {
    // The reader writes straight into this object's pages. On failure the object is dropped, so
    // partial content never reaches the caller.
    EffectCatalogue catalogue;
    CatalogueReader reader(data);
    if (!reader.read(catalogue.m_pages)) {
        if (error) {
            *error = reader.error();
        }
        return std::nullopt;
    }
    return catalogue;
}

const QList<EffectCatalogue::Page>& EffectCatalogue::pages(int category) const {
    // A static empty list lets a reference be returned for a bad index.
    static const QList<Page> none;
    if (category < 0 || category >= kCategoryCount) {
        return none;
    }
    return m_pages[static_cast<std::size_t>(category)];
}

const QList<EffectCatalogue::Page>& EffectCatalogue::pages(const QString& categoryKey) const {
    const auto& keys = categoryKeys();
    const auto found = std::find(keys.begin(), keys.end(), categoryKey);
    // An unknown key becomes -1, which the index overload answers with the empty list.
    return pages(found == keys.end() ? -1 : static_cast<int>(found - keys.begin()));
}

QStringList EffectCatalogue::allNames() const {
    QStringList names;
    for (const QList<Page>& category : m_pages) {
        for (const Page& page : category) {
            // Names are appended page by page; repeats across pages and categories are kept.
            names += page;
        }
    }
    return names;
}

bool EffectCatalogue::isEmpty() const {
    // True only when every category has zero pages; a category holding only empty pages counts as
    // not empty.
    return std::all_of(m_pages.begin(), m_pages.end(),
                       [](const QList<Page>& category) { return category.isEmpty(); });
}

/*
 * Reads one collage template from XML bytes or a file. Each input passes checkShape first (size,
 * NUL byte, attribute counts, nesting depth, no document type) and only then TinyXML. readHeader
 * takes the root's id, photos and cells, and readTemplate walks the cells through readFreeCell or
 * readModelCell; the cell count must then equal photos. Numbers are read as C's atoi and atof read
 * them, but coordinates must also be finite and within the reader's limits. On any refusal no
 * template is returned, and error, when given, holds the message of the check that failed.
 */
#include "jigsaw/templates/PJTemplateReader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <tinyxml.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

// The six characters isspace accepts in the "C" locale, matched without regard to the current
// locale.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* skipBlanks(const char* text) {
    while (*text != '\0' && isBlank(*text)) {
        ++text;
    }
    return text;
}

// Always returns false, so a caller can refuse with one return fail(...); error may be null.
bool fail(QString* error, const QString& message) {
    if (error) {
        *error = message;
    }
    return false;
}

// Both XML readers compare each attribute's name with every one before it in its element, so an
// element of thousands of attributes costs seconds. The attributes are counted first, along
// XML's own markup: comments, CDATA sections and processing instructions are passed over whole,
// end tags hold none, and in a start tag every "=" outside a quoted value is one attribute. What
// does not follow that markup is left to the readers to refuse, with the count so far bounded.
bool checkAttributeCounts(QByteArrayView xml, QString* error) {
    const auto tooMany = [error](const QString& where, int cap) {
        return fail(error, QStringLiteral("more than %1 attributes %2").arg(cap).arg(where));
    };
    // An unclosed comment, section or tag runs to the end of the input, which ends the scan.
    const auto skipPast = [xml](qsizetype from, QByteArrayView end) {
        const qsizetype found = xml.indexOf(end, from);
        return found < 0 ? xml.size() : found + end.size();
    };
    int total = 0;
    qsizetype i = 0;
    // Each '<' opens one of the markups below; text between tags is passed over by indexOf.
    while ((i = xml.indexOf('<', i)) >= 0) {
        const QByteArrayView rest = xml.sliced(i);
        if (rest.startsWith("<!--")) {
            // The search for the closer starts after the opener, so "<!-->" is not taken as its
            // own end.
            i = skipPast(i + 4, "-->");
        } else if (rest.startsWith("<![CDATA[")) {
            i = skipPast(i + 9, "]]>");
        } else if (rest.startsWith("<?")) {
            i = skipPast(i + 2, "?>");
        } else if (rest.startsWith("<!")) {
            // Its attribute lists would give elements attributes the file does not show.
            return fail(error, QStringLiteral("document type declarations are not read"));
        } else if (rest.startsWith("</")) {
            i = skipPast(i + 2, ">");
        } else {
            // Example: in <cell a="1" b='x=y'> the "=" inside quotes is passed over, so two
            // attributes are counted.
            int inElement = 0;
            char quote = 0;
            for (++i; i < xml.size(); ++i) {
                const char c = xml[i];
                if (quote != 0) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    if (++inElement > PJTemplateReader::kMaxAttributesPerElement) {
                        return tooMany(QStringLiteral("in one element"),
                                       PJTemplateReader::kMaxAttributesPerElement);
                    }
                    if (++total > PJTemplateReader::kMaxAttributesPerFile) {
                        return tooMany(QStringLiteral("in the file"),
                                       PJTemplateReader::kMaxAttributesPerFile);
                    }
                } else if (c == '>' || c == '<') {
                    // A '<' inside a tag also ends it; i stays on that '<', so the outer search
                    // starts there.
                    break;
                }
            }
        }
    }
    return true;
}

// TinyXML parses recursively; the depth and shape are checked first with a reader that does
// not, so no file can exhaust the stack. A document type is refused (no entity games).
bool checkShape(const QByteArray& xml, QString* error) {
    // Checked here too because readFreeTemplate and readModelTemplate take bytes that never went
    // through readFile.
    if (xml.size() > PJTemplateReader::kMaxFileBytes) {
        return fail(
            error,
            QStringLiteral("file larger than %1 bytes").arg(PJTemplateReader::kMaxFileBytes));
    }
    // TinyXML reads a zero-terminated string, so a NUL would hide the rest of the data from it
    // while the stream reader checks all of it.
    if (xml.contains('\0')) {
        return fail(error, QStringLiteral("file holds a NUL byte"));
    }
    if (!checkAttributeCounts(xml, error)) {
        return false;
    }
    QXmlStreamReader reader(xml);
    int depth = 0;
    // The stream reader works without recursion, so depth is counted here with no risk to the
    // stack; the first element past kMaxDepth stops the read.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (++depth > PJTemplateReader::kMaxDepth) {
                    return fail(error, QStringLiteral("elements nested deeper than %1")
                                           .arg(PJTemplateReader::kMaxDepth));
                }
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            case QXmlStreamReader::DTD:
                return fail(error, QStringLiteral("document type declarations are not read"));
            default:
                break;
        }
    }
    // Malformed XML is refused here, so TinyXML only sees documents this reader accepted.
    if (reader.hasError()) {
        return fail(error, QStringLiteral("not well-formed XML: %1 (line %2)")
                               .arg(reader.errorString())
                               .arg(reader.lineNumber()));
    }
    return true;
}

// An element's value: the value of its first child node (the text written inside it).
const char* valueOf(const TiXmlElement* element) {
    // A missing element or child gives "", so callers never get null.
    const TiXmlNode* first = element ? element->FirstChild() : nullptr;
    const char* value = first ? first->Value() : nullptr;
    return value ? value : "";
}

const TiXmlElement* child(const TiXmlElement* parent, const char* name, QString* error) {
    const TiXmlElement* found = parent ? parent->FirstChildElement(name) : nullptr;
    if (!found) {
        // The message is set here, but callers act on the null result and return at once.
        fail(error, QStringLiteral("missing element \"%1\"").arg(QLatin1String(name)));
    }
    return found;
}

// The number `text` begins with, as C's atof reads it in the "C" locale: 0 when it begins with
// none, infinite when it is too large for a double, NaN when it is "nan" or its size is unknown.
double leadingNumber(const char* text) {
    if (!text) {
        return 0;
    }
    const char* begin = skipBlanks(text);
    // from_chars takes no leading '+', so it is dropped here; "+-1" keeps it, fails to parse and
    // reads 0, as atof does.
    if (*begin == '+' && begin[1] != '-') {
        ++begin;
    }
    const char* end = begin + std::strlen(begin);
    double value = 0;
    // Example: "  12.5cm" reads 12.5, stopping at "c"; "abc" fails and gives 0.
    const auto [stop, problem] = std::from_chars(begin, end, value, std::chars_format::general);
    if (problem == std::errc()) {
        return value;
    }
    if (problem != std::errc::result_out_of_range) {
        return 0;
    }
    // Too large or too small for a double: a wider type tells which.
    long double wide = 0;
    // When long double cannot hold the value either, this fails as well and the result is NaN.
    if (std::from_chars(begin, end, wide, std::chars_format::general).ec == std::errc()) {
        return static_cast<double>(wide);  // infinite when too large, 0 when too small
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// A coordinate or angle: a finite number within ±limit. NaN, an infinity or a number beyond the
// limit is refused rather than read as 0 or clamped.
bool readCoordinate(const TiXmlElement* parent, const char* name, float* out, QString* error,
                    float limit = PJTemplateReader::kMaxCoordinate) {
    const TiXmlElement* element = child(parent, name, error);
    if (!element) {
        return false;
    }
    // A missing element is refused by child, but an element with empty text reads as 0 and is
    // accepted.
    const double value = leadingNumber(valueOf(element));
    if (!std::isfinite(value)) {
        return fail(error,
                    QStringLiteral("\"%1\" is not a finite number").arg(QLatin1String(name)));
    }
    // The bound is tested in double before narrowing, so the float stored is always finite.
    if (std::fabs(value) > limit) {
        return fail(error, QStringLiteral("\"%1\" is out of range").arg(QLatin1String(name)));
    }
    *out = static_cast<float>(value);
    return true;
}

template <typename Template>
const TiXmlElement* readHeader(const TiXmlDocument& document, const char* rootName, Template* out,
                               QString* error) {
    const TiXmlElement* root = document.FirstChildElement(rootName);
    if (!root) {
        fail(error, QStringLiteral("missing root element \"%1\"").arg(QLatin1String(rootName)));
        return nullptr;
    }
    // Each lookup runs only when the one before it succeeded, so error names the first element
    // missing in the order id, photos, cells.
    const TiXmlElement* id = child(root, "id", error);
    const TiXmlElement* photos = id ? child(root, "photos", error) : nullptr;
    const TiXmlElement* cells = photos ? child(root, "cells", error) : nullptr;
    if (!cells) {
        return nullptr;
    }
    out->id = QString::fromUtf8(valueOf(id));
    const long long count = PJTemplateReader::readInteger(valueOf(photos));
    // readInteger saturates, so a count like 99999999999999999999 becomes the long long maximum
    // and is refused rather than wrapped.
    if (count < 1 || count > PJTemplateReader::kMaxCells) {
        fail(error, QStringLiteral("photo count %1 is not between 1 and %2")
                        .arg(count)
                        .arg(PJTemplateReader::kMaxCells));
        return nullptr;
    }
    out->photos = static_cast<std::uint32_t>(count);
    return cells;
}

bool parseDocument(const QByteArray& xml, TiXmlDocument* document, QString* error) {
    // The shape checks come first because TinyXML's Parse recurses once per nesting level.
    if (!checkShape(xml, error)) {
        return false;
    }
    // Parse reads up to the first NUL, which checkShape has shown is the end of the data.
    document->Parse(xml.constData(), nullptr, TIXML_ENCODING_UTF8);
    if (document->Error()) {
        return fail(
            error, QStringLiteral("XML error: %1")
                       .arg(QString::fromUtf8(document->ErrorDesc() ? document->ErrorDesc() : "")));
    }
    return true;
}

template <typename Template>
bool checkCellCount(const Template& result, QString* error) {
    // Here only too few cells can remain; a surplus was refused during the walk.
    if (result.cells.size() != result.photos) {
        return fail(
            error,
            QStringLiteral("%1 cells for %2 photos").arg(result.cells.size()).arg(result.photos));
    }
    return true;
}

bool readFile(const QString& path, QByteArray* bytes, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(error, file.errorString());
    }
    // The size is tested before reading, and the read takes at most one byte past the limit, so a
    // file that grew after this test still fails checkShape's size test.
    if (file.size() > PJTemplateReader::kMaxFileBytes) {
        return fail(
            error,
            QStringLiteral("file larger than %1 bytes").arg(PJTemplateReader::kMaxFileBytes));
    }
    *bytes = file.read(PJTemplateReader::kMaxFileBytes + 1);
    return true;
}

// One template: the header, then each child of "cells" read by `readCell` (the cell's element
// and its index; no value when it is refused), then the count of cells against "photos".
template <typename Template, typename ReadCell>
std::optional<Template> readTemplate(const QByteArray& xml, const char* rootName, QString* error,
                                     ReadCell readCell) {
    TiXmlDocument document;
    if (!parseDocument(xml, &document, error)) {
        return std::nullopt;
    }
    Template result;
    const TiXmlElement* cells = readHeader(document, rootName, &result, error);
    if (!cells) {
        return std::nullopt;
    }
    for (const TiXmlElement* cell = cells->FirstChildElement(); cell;
         cell = cell->NextSiblingElement()) {
        // Checked before each cell, so a file with a huge list of cells stops at photos + 1
        // instead of reading them all.
        if (result.cells.size() >= result.photos) {
            fail(error, QStringLiteral("more cells than %1 photos").arg(result.photos));
            return std::nullopt;
        }
        // The index is the cell's position among those read so far and only appears in messages.
        auto property = readCell(cell, result.cells.size(), error);
        if (!property) {
            return std::nullopt;
        }
        result.cells.push_back(std::move(*property));
    }
    if (!checkCellCount(result, error)) {
        return std::nullopt;
    }
    return result;
}

std::optional<PJFreeCellProperty> readFreeCell(const TiXmlElement* cell, std::size_t index,
                                               QString* error) {
    const TiXmlElement* frame = child(cell, "frame", error);
    // Both elements must exist before any number is read, so a missing rotate is reported ahead of
    // a bad frame value.
    if (!frame || !child(cell, "rotate", error)) {
        return std::nullopt;
    }
    float x = 0, y = 0, width = 0, height = 0, rotate = 0;
    if (!readCoordinate(frame, "originX", &x, error) ||
        !readCoordinate(frame, "originY", &y, error) ||
        !readCoordinate(frame, "sizeWidth", &width, error) ||
        !readCoordinate(frame, "sizeHeight", &height, error) ||
        !readCoordinate(cell, "rotate", &rotate, error, PJTemplateReader::kMaxRotate)) {
        return std::nullopt;
    }
    // Zero or negative sizes are refused, so each frame has positive area; the origin may be
    // negative within kMaxCoordinate.
    if (width <= 0 || height <= 0) {
        fail(error, QStringLiteral("cell %1 has an empty frame").arg(index));
        return std::nullopt;
    }
    PJFreeCellProperty property;
    property.frame = QRectF(x, y, width, height);
    property.rotate = rotate;
    return property;
}

std::optional<PJModelCellProperty> readModelCell(const TiXmlElement* cell, std::size_t index,
                                                 QString* error) {
    const TiXmlElement* paths = child(cell, "paths", error);
    if (!paths) {
        return std::nullopt;
    }
    auto path = std::make_shared<QPainterPath>();
    path->setFillRule(Qt::OddEvenFill);
    int k = 0;
    // Each segment adds one lineTo to its second point. Its first point is read only for segment
    // 0, as the moveTo, so later first points and any points after the second are never read.
    for (const TiXmlElement* segment = paths->FirstChildElement(); segment;
         segment = segment->NextSiblingElement(), ++k) {
        // Counted before the segment is read, so a path never gets more than kMaxSegments lines.
        if (k >= PJTemplateReader::kMaxSegments) {
            fail(error, QStringLiteral("more than %1 segments in a cell")
                            .arg(PJTemplateReader::kMaxSegments));
            return std::nullopt;
        }
        const TiXmlElement* points = child(segment, "points", error);
        const TiXmlElement* first = points ? child(points, "point", error) : nullptr;
        if (!first) {
            return std::nullopt;
        }
        const TiXmlElement* second = first->NextSiblingElement();
        if (!second) {
            fail(error, QStringLiteral("segment %1 has one point").arg(k));
            return std::nullopt;
        }
        float x = 0, y = 0;
        // Example: segments (0,0)-(10,0), (10,0)-(10,10) and (10,10)-(0,10) give moveTo(0,0) and
        // three lineTo, four elements and a 10 x 10 box; one segment alone gives two elements and
        // is refused below.
        if (k == 0) {
            if (!readCoordinate(first, "x", &x, error) || !readCoordinate(first, "y", &y, error)) {
                return std::nullopt;
            }
            path->moveTo(x, y);
        }
        if (!readCoordinate(second, "x", &x, error) || !readCoordinate(second, "y", &y, error)) {
            return std::nullopt;
        }
        path->lineTo(x, y);
    }
    if (k == 0) {
        fail(error, QStringLiteral("cell %1 has no outline").arg(index));
        return std::nullopt;
    }
    // Repeated points add nothing to a path; fewer than three corners enclose nothing.
    const QRectF box = path->boundingRect();
    if (path->elementCount() < 3 || box.width() <= 0 || box.height() <= 0) {
        fail(error, QStringLiteral("cell %1 encloses no area").arg(index));
        return std::nullopt;
    }
    return PJModelCellProperty{std::move(path)};
}

}  // namespace

// Reads like atoi in the "C" locale, but saturates: "12abc" is 12, "abc" is 0, and an out-of-range
// value becomes the long long minimum or maximum by its sign.
long long PJTemplateReader::readInteger(const char* text) {
    if (!text) {
        return 0;
    }
    const char* begin = skipBlanks(text);
    if (*begin == '+' && begin[1] != '-') {
        ++begin;
    }
    long long value = 0;
    const char* end = begin + std::strlen(begin);
    const auto [stop, problem] = std::from_chars(begin, end, value);
    if (problem == std::errc::result_out_of_range) {
        return *begin == '-' ? std::numeric_limits<long long>::min()
                             : std::numeric_limits<long long>::max();
    }
    return problem == std::errc() ? value : 0;
}

// Any value that is not finite as a float, NaN included, gives 0, so callers of this never see NaN
// or infinity.
float PJTemplateReader::readFloat(const char* text) {
    const float narrowed = static_cast<float>(leadingNumber(text));
    return std::isfinite(narrowed) ? narrowed : 0.f;
}

std::optional<PJFreeTemplate> PJTemplateReader::readFreeTemplate(const QByteArray& xml,
                                                                 QString* error) {
    // The root element must be named "freeTemplate", so a model file passed here is refused at
    // readHeader.
    return readTemplate<PJFreeTemplate>(xml, "freeTemplate", error, readFreeCell);
}

std::optional<PJModelTemplate> PJTemplateReader::readModelTemplate(const QByteArray& xml,
                                                                   QString* error) {
    return readTemplate<PJModelTemplate>(xml, "modelTemplate", error, readModelCell);
}

std::optional<PJFreeTemplate> PJTemplateReader::readFreeTemplateFile(const QString& path,
                                                                     QString* error) {
    QByteArray bytes;
    // The whole file, at most kMaxFileBytes, is read into memory before any parsing starts.
    if (!readFile(path, &bytes, error)) {
        return std::nullopt;
    }
    return readFreeTemplate(bytes, error);
}

std::optional<PJModelTemplate> PJTemplateReader::readModelTemplateFile(const QString& path,
                                                                       QString* error) {
    QByteArray bytes;
    if (!readFile(path, &bytes, error)) {
        return std::nullopt;
    }
    return readModelTemplate(bytes, error);
}

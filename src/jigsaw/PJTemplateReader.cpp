/*
 * Reads the collage templates, free (rectangular cells, each turned) and model (cells with line
 * outlines), from XML bytes or a file. Each read first screens the bytes with a streaming reader,
 * then parses them with TinyXML. It then reads the id, photos and cells header, reads every cell,
 * and checks the cell count against the photo count. The first failure ends the read with nullopt
 * and writes a message to `error` when it is non-null. Numbers are read without locale: integers
 * saturate on overflow, and floats give 0 for bad or non-finite text.
 */
#include "jigsaw/PJTemplateReader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <tinyxml.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Stops at the terminating NUL, so an all-blank string yields a pointer to its end.
const char* skipBlanks(const char* text) {
    while (*text != '\0' && isBlank(*text)) {
        ++text;
    }
    return text;
}

// Returns false so callers can write `return fail(...)`. A null `error` just drops the message.
bool fail(QString* error, const QString& message) {
    if (error) {
        *error = message;
    }
    return false;
}

// TinyXML parses recursively; the depth and shape are checked first with a reader that does
// not, so no file can exhaust the stack. A document type is refused (no entity games).
bool checkShape(const QByteArray& xml, QString* error) {
    // The size limit is checked before any parsing work.
    if (xml.size() > PJTemplateReader::kMaxFileBytes) {
        return fail(
            error,
            QStringLiteral("file larger than %1 bytes").arg(PJTemplateReader::kMaxFileBytes));
    }
    // TinyXML gets the bytes as a C string and would stop at the first NUL. The streaming check,
    // which reads every byte, would then have judged different text.
    if (xml.contains('\0')) {
        return fail(error, QStringLiteral("file holds a NUL byte"));
    }
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                // The depth rises on each start tag and falls on each end tag, so it measures
                // nesting, not element count.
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
    // atEnd() is also true after a parse error, so the error is tested once the loop ends.
    if (reader.hasError()) {
        return fail(error, QStringLiteral("not well-formed XML: %1 (line %2)")
                               .arg(reader.errorString())
                               .arg(reader.lineNumber()));
    }
    return true;
}

// An element's value: the value of its first child node (the text written inside it).
const char* valueOf(const TiXmlElement* element) {
    // A missing element or an empty one such as `<id/>` gives "". If the first child is an
    // element, TinyXML's Value() is that element's tag name.
    const TiXmlNode* first = element ? element->FirstChild() : nullptr;
    const char* value = first ? first->Value() : nullptr;
    return value ? value : "";
}

// A null parent gives null plus a "missing element" message, so calls can be chained.
const TiXmlElement* child(const TiXmlElement* parent, const char* name, QString* error) {
    const TiXmlElement* found = parent ? parent->FirstChildElement(name) : nullptr;
    if (!found) {
        fail(error, QStringLiteral("missing element \"%1\"").arg(QLatin1String(name)));
    }
    return found;
}

// readFloat turns unreadable text into 0, so a coordinate like "abc" is accepted as 0. Only its
// magnitude is bounded.
bool readCoordinate(const TiXmlElement* parent, const char* name, float* out, QString* error) {
    const TiXmlElement* element = child(parent, name, error);
    if (!element) {
        return false;
    }
    *out = PJTemplateReader::readFloat(valueOf(element));
    if (std::fabs(*out) > PJTemplateReader::kMaxCoordinate) {
        return fail(error, QStringLiteral("\"%1\" is out of range").arg(QLatin1String(name)));
    }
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
    const TiXmlElement* id = child(root, "id", error);
    // Each lookup runs only if the one before it succeeded, so only the first missing element is
    // reported.
    const TiXmlElement* photos = id ? child(root, "photos", error) : nullptr;
    const TiXmlElement* cells = photos ? child(root, "cells", error) : nullptr;
    if (!cells) {
        return nullptr;
    }
    out->id = QString::fromUtf8(valueOf(id));
    const long long count = PJTemplateReader::readInteger(valueOf(photos));
    // Empty, non-numeric or negative text reads as 0 or less and fails here. An overflowed value
    // saturates and fails too.
    if (count < 1 || count > PJTemplateReader::kMaxCells) {
        fail(error, QStringLiteral("photo count %1 is not between 1 and %2")
                        .arg(count)
                        .arg(PJTemplateReader::kMaxCells));
        return nullptr;
    }
    // The range check above guarantees the value fits in 32 bits.
    out->photos = static_cast<std::uint32_t>(count);
    return cells;
}

bool parseDocument(const QByteArray& xml, TiXmlDocument* document, QString* error) {
    if (!checkShape(xml, error)) {
        return false;
    }
    // Parses the screened, NUL-free bytes as UTF-8.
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
    // Fewer cells than photos fails here. Too many cells is caught inside the cell loops.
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
    // The size is checked before reading. Reading at most one byte past the limit means a file
    // that grew after this check still fails the size check in checkShape.
    if (file.size() > PJTemplateReader::kMaxFileBytes) {
        return fail(
            error,
            QStringLiteral("file larger than %1 bytes").arg(PJTemplateReader::kMaxFileBytes));
    }
    *bytes = file.read(PJTemplateReader::kMaxFileBytes + 1);
    return true;
}

}  // namespace

long long PJTemplateReader::readInteger(const char* text) {
    if (!text) {
        return 0;
    }
    const char* begin = skipBlanks(text);
    // std::from_chars rejects a leading '+', so one is skipped. "+-5" keeps its '+' and so reads
    // as 0.
    if (*begin == '+' && begin[1] != '-') {
        ++begin;
    }
    long long value = 0;
    const char* end = begin + std::strlen(begin);
    const auto [stop, problem] = std::from_chars(begin, end, value);
    // Overflow saturates by sign. "99999999999999999999" gives the maximum long long, and
    // "-99999999999999999999" the minimum.
    if (problem == std::errc::result_out_of_range) {
        return *begin == '-' ? std::numeric_limits<long long>::min()
                             : std::numeric_limits<long long>::max();
    }
    // Trailing text is not checked, so "7 cells" reads as 7. Text that does not start with a
    // number reads as 0.
    return problem == std::errc() ? value : 0;
}

float PJTemplateReader::readFloat(const char* text) {
    if (!text) {
        return 0.f;
    }
    const char* begin = skipBlanks(text);
    if (*begin == '+' && begin[1] != '-') {
        ++begin;
    }
    double value = 0;
    const char* end = begin + std::strlen(begin);
    // The general format accepts both fixed and scientific notation, and "1.5" reads the same
    // under any locale.
    const auto [stop, problem] = std::from_chars(begin, end, value, std::chars_format::general);
    if (problem != std::errc()) {
        return 0.f;
    }
    // "1e300" fits a double but not a float. It narrows to infinity and is returned as 0. "1e400"
    // already fails from_chars above.
    const float narrowed = static_cast<float>(value);
    return std::isfinite(narrowed) ? narrowed : 0.f;
}

std::optional<PJFreeTemplate> PJTemplateReader::readFreeTemplate(const QByteArray& xml,
                                                                 QString* error) {
    TiXmlDocument document;
    if (!parseDocument(xml, &document, error)) {
        return std::nullopt;
    }
    PJFreeTemplate result;
    const TiXmlElement* cells = readHeader(document, "freeTemplate", &result, error);
    if (!cells) {
        return std::nullopt;
    }
    // Every child element of `cells` counts as a cell, whatever its name.
    for (const TiXmlElement* cell = cells->FirstChildElement(); cell;
         cell = cell->NextSiblingElement()) {
        // Checked before each cell is read, so the read stops on the first cell past the photo
        // count.
        if (result.cells.size() >= result.photos) {
            fail(error, QStringLiteral("more cells than %1 photos").arg(result.photos));
            return std::nullopt;
        }
        const TiXmlElement* frame = child(cell, "frame", error);
        const TiXmlElement* rotate = frame ? child(cell, "rotate", error) : nullptr;
        if (!rotate) {
            return std::nullopt;
        }
        float x = 0, y = 0, width = 0, height = 0;
        // The reads stop at the first missing or out-of-range coordinate, so that one is reported.
        if (!readCoordinate(frame, "originX", &x, error) ||
            !readCoordinate(frame, "originY", &y, error) ||
            !readCoordinate(frame, "sizeWidth", &width, error) ||
            !readCoordinate(frame, "sizeHeight", &height, error)) {
            return std::nullopt;
        }
        // Width and height must be positive. The origin may be negative, down to the coordinate
        // bound.
        if (width <= 0 || height <= 0) {
            fail(error, QStringLiteral("cell %1 has an empty frame").arg(result.cells.size()));
            return std::nullopt;
        }
        PJFreeCellProperty property;
        property.frame = QRectF(x, y, width, height);
        property.rotate = readFloat(valueOf(rotate));
        // The turn is bounded only by kMaxRotate, not by the coordinate bound.
        if (std::fabs(property.rotate) > kMaxRotate) {
            fail(error, QStringLiteral("cell %1 turns too far").arg(result.cells.size()));
            return std::nullopt;
        }
        result.cells.push_back(property);
    }
    if (!checkCellCount(result, error)) {
        return std::nullopt;
    }
    return result;
}

std::optional<PJModelTemplate> PJTemplateReader::readModelTemplate(const QByteArray& xml,
                                                                   QString* error) {
    TiXmlDocument document;
    if (!parseDocument(xml, &document, error)) {
        return std::nullopt;
    }
    PJModelTemplate result;
    const TiXmlElement* cells = readHeader(document, "modelTemplate", &result, error);
    if (!cells) {
        return std::nullopt;
    }
    for (const TiXmlElement* cell = cells->FirstChildElement(); cell;
         cell = cell->NextSiblingElement()) {
        if (result.cells.size() >= result.photos) {
            fail(error, QStringLiteral("more cells than %1 photos").arg(result.photos));
            return std::nullopt;
        }
        const TiXmlElement* paths = child(cell, "paths", error);
        if (!paths) {
            return std::nullopt;
        }
        auto path = std::make_shared<QPainterPath>();
        // Odd-even fill makes an outline that crosses itself leave holes where it overlaps.
        path->setFillRule(Qt::OddEvenFill);
        int k = 0;
        // k counts segments and rises in the loop step, so after the loop it equals the number of
        // segments read.
        for (const TiXmlElement* segment = paths->FirstChildElement(); segment;
             segment = segment->NextSiblingElement(), ++k) {
            if (k >= kMaxSegments) {
                fail(error, QStringLiteral("more than %1 segments in a cell").arg(kMaxSegments));
                return std::nullopt;
            }
            const TiXmlElement* points = child(segment, "points", error);
            const TiXmlElement* first = points ? child(points, "point", error) : nullptr;
            if (!first) {
                return std::nullopt;
            }
            // The second point is the next sibling element of the first, whatever its name. Any
            // points after it are ignored.
            const TiXmlElement* second = first->NextSiblingElement();
            if (!second) {
                fail(error, QStringLiteral("segment %1 has one point").arg(k));
                return std::nullopt;
            }
            float x = 0, y = 0;
            // Only the first segment's first point starts the path. Later segments add just their
            // second point. For (0,0)-(10,0), (10,0)-(10,10) and (10,10)-(0,0), the path is
            // moveTo(0,0), lineTo(10,0), lineTo(10,10), lineTo(0,0).
            if (k == 0) {
                if (!readCoordinate(first, "x", &x, error) ||
                    !readCoordinate(first, "y", &y, error)) {
                    return std::nullopt;
                }
                path->moveTo(x, y);
            }
            if (!readCoordinate(second, "x", &x, error) ||
                !readCoordinate(second, "y", &y, error)) {
                return std::nullopt;
            }
            path->lineTo(x, y);
        }
        if (k == 0) {
            fail(error, QStringLiteral("cell %1 has no outline").arg(result.cells.size()));
            return std::nullopt;
        }
        // Repeated points add nothing to a path; fewer than three corners enclose nothing.
        const QRectF box = path->boundingRect();
        // The outline needs at least the start point and two lines, and a bounding box with
        // positive width and height. Points that all lie on one horizontal or vertical line fail
        // here.
        if (path->elementCount() < 3 || box.width() <= 0 || box.height() <= 0) {
            fail(error, QStringLiteral("cell %1 encloses no area").arg(result.cells.size()));
            return std::nullopt;
        }
        // The path is moved into the cell, so no copy of it is made.
        result.cells.push_back(PJModelCellProperty{std::move(path)});
    }
    if (!checkCellCount(result, error)) {
        return std::nullopt;
    }
    return result;
}

std::optional<PJFreeTemplate> PJTemplateReader::readFreeTemplateFile(const QString& path,
                                                                     QString* error) {
    QByteArray bytes;
    if (!readFile(path, &bytes, error)) {
        return std::nullopt;
    }
    // The file's bytes go through the same checks as bytes passed in directly.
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

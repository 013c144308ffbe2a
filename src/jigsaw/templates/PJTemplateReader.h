// Reads one collage template file (the package's "model/*.xml" and "free/*.xml") into its record.
//
// The format: a root element "freeTemplate" or "modelTemplate" holding "id", "photos" and
// "cells"; every child of "cells" (of any name) is one cell, in photo order. A free cell holds
// "frame" (with "originX", "originY", "sizeWidth", "sizeHeight") and "rotate" (radians). A
// model cell holds "paths", whose children (any name) are segments, each with "points" whose
// first "point" and the element after it carry "x" and "y"; the outline runs through segment 0's
// first point and then every segment's second point. An element's value is its first child
// node's text. Numbers are read like C's atoi/atof in the "C" locale, whatever the process's
// locale: leading blanks are skipped, text after the number is ignored, and text that does not
// begin with a number reads as 0.
//
// Malformed input fails cleanly with a message and no record: a file over kMaxFileBytes, more
// attributes than kMaxAttributesPerElement in an element or kMaxAttributesPerFile in the file
// (counted before any XML reader sees the file), XML that is not well formed, deeper than
// kMaxDepth or carrying a document type, a missing element, a cell count that differs from
// "photos" (or more than kMaxCells cells), a model cell with no segment or more than
// kMaxSegments, a coordinate that is NaN, infinite or beyond kMaxCoordinate, a rotation beyond
// kMaxRotate, or a free box without area. Pure functions, safe on any thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "jigsaw/templates/PJFreeTemplate.h"
#include "jigsaw/templates/PJModelTemplate.h"

class PJTemplateReader {
public:
    static constexpr qint64 kMaxFileBytes = 512 * 1024;
    static constexpr int kMaxDepth = 16;
    // Templates carry no attributes; these leave room for an XML declaration and notes.
    static constexpr int kMaxAttributesPerElement = 32;
    static constexpr int kMaxAttributesPerFile = 4096;
    static constexpr int kMaxCells = 64;
    static constexpr int kMaxSegments = 4096;
    static constexpr float kMaxCoordinate = 10000.f;
    static constexpr float kMaxRotate = 100.f;

    PJTemplateReader() = delete;

    [[nodiscard]] static std::optional<PJFreeTemplate> readFreeTemplate(const QByteArray& xml,
                                                                        QString* error);
    [[nodiscard]] static std::optional<PJModelTemplate> readModelTemplate(const QByteArray& xml,
                                                                          QString* error);
    // The same for a file; a file that cannot be read or is too large fails likewise.
    [[nodiscard]] static std::optional<PJFreeTemplate> readFreeTemplateFile(const QString& path,
                                                                            QString* error);
    [[nodiscard]] static std::optional<PJModelTemplate> readModelTemplateFile(const QString& path,
                                                                              QString* error);

    // The number readers, locale-independent (see above). Null reads as 0. Integers saturate at
    // the long long range; a float that is not finite as a 32-bit float reads as 0.
    [[nodiscard]] static long long readInteger(const char* text);
    [[nodiscard]] static float readFloat(const char* text);
};

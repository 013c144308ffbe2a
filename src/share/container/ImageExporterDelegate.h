// What an image exporter tells its user; both optional (the defaults do nothing).
#pragma once

#include <QString>

class ImageExporter;

class ImageExporterDelegate {
public:
    virtual ~ImageExporterDelegate() = default;
    virtual void imageExporterDidFailWithError(ImageExporter* exporter, const QString& error) {}
    virtual void imageExporterDidFinishExporting(ImageExporter* exporter) {}
};

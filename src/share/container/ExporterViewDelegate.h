// What the exporter list screen asks and tells its opener: the picture to export when a row is
// tapped (a null picture starts nothing), and Done.
#pragma once

#include <QImage>

class ExporterViewController;

class ExporterViewDelegate {
public:
    virtual ~ExporterViewDelegate() = default;
    virtual QImage ExporterViewControllerRequestImage(ExporterViewController* controller) = 0;
    virtual void ExporterViewControllerDidFinished(ExporterViewController* controller) {}
};

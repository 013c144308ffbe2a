// CopyExporter: puts the picture on the general pasteboard. The activity display shows the copy
// and "Copied"; failures (no picture) go to the delegate only.
#pragma once

#include "share/container/ImageExporter.h"

class CopyExporter : public ImageExporter {
    Q_OBJECT
public:
    using ImageExporter::ImageExporter;

    static bool checkSupport() { return true; }
    static QImage icon();
    static QString description();

    void beginWithView(platform::View* view) override;
    QImage exporterIcon() const override { return icon(); }
    QString exporterDescription() const override { return description(); }
};

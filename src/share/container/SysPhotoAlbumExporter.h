// SysPhotoAlbumExporter: saves the picture into the system photo album (the library's "Saved
// Photos" folder). The picture is encoded and written on a worker; the activity display shows
// the save and its outcome, and the delegate hears of it (a failure with the reason).
#pragma once

#include "share/container/ImageExporter.h"

class SysPhotoAlbumExporter : public ImageExporter {
    Q_OBJECT
public:
    using ImageExporter::ImageExporter;

    static bool checkSupport() { return true; }
    static QImage icon();
    static QString description();

    void beginWithView(platform::View* view) override;
    QImage exporterIcon() const override { return icon(); }
    QString exporterDescription() const override { return description(); }

    // The save's completion: an empty error means saved.
    void imageDidFinishSavingWithError(const QString& error);
    // True while a save runs.
    bool isSaving() const { return m_saving; }

private:
    bool m_saving = false;
};

// What the export sheet asks the screen that opened it. The opener hands itself to the sheet
// before the sheet's view loads, through the sheet's invokable operations
// `setDatasource(PubExportViewControllerDatasource*)` and
// `setDelegate(PubExportViewControllerDelegate*)`; neither is retained.
#pragma once

#include <QImage>
#include <QString>

class PubExportViewControllerDatasource {
public:
    virtual ~PubExportViewControllerDatasource() = default;
    // False hides the album-filing and share buttons.
    virtual bool isExportToDocumnet() = 0;
    // The picture to save, file or post; a null image when there is none to export (the opener
    // has told the user why), and then the sheet exports nothing.
    virtual QImage imageForExport() = 0;
    // A JPEG file to attach to mail; empty when there is none.
    virtual QString photoPathForExport() = 0;
};

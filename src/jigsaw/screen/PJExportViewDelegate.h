// PJExportViewDelegate: the collage's export popover tells the collage screen which exit was
// chosen.
#pragma once

class PJExportView;

class PJExportViewDelegate {
public:
    virtual ~PJExportViewDelegate() = default;
    virtual void exportViewSaveButtonPressed(PJExportView* view) = 0;
    virtual void exportViewSaveToDocButtonPressed(PJExportView* view) = 0;
    virtual void exportViewShareButtonPressed(PJExportView* view) = 0;
    virtual void exportViewCancelButtonPressed(PJExportView* view) = 0;
};

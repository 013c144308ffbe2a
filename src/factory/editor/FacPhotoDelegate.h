// How the editor hands a tool screen what it works on: the edited photo and the undo history of
// the edit. Both are called before the tool's view loads. The tool keeps the photo; the history
// stays the editor's (a tool holds it weakly and never outlives the editor).
#pragma once

#include <memory>

class COImage;
class FacUndoService;

class FacPhotoDelegate {
public:
    virtual ~FacPhotoDelegate() = default;
    virtual void setPhoto(std::shared_ptr<COImage> photo) = 0;
    virtual void setUndoService(std::shared_ptr<FacUndoService> undoService) = 0;
};

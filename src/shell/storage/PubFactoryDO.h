// The editing session as the rest of the application sees it: the photo of the home screen's
// quick edit and the undo history of the editor on screen. Neither is owned here: both are held
// weakly, so once the editor or photo is gone the getters answer null instead of a dead object.
// Main thread only.
#pragma once

#include <memory>

class COImage;
class FacUndoService;

class PubFactoryDO {
public:
    std::shared_ptr<COImage> currentEditingCOImage() const {
        return m_currentEditingCOImage.lock();
    }
    void setCurrentEditingCOImage(std::weak_ptr<COImage> currentEditingCOImage) {
        m_currentEditingCOImage = std::move(currentEditingCOImage);
    }

    std::shared_ptr<FacUndoService> pubUndoService() const { return m_pubUndoService.lock(); }
    void setPubUndoService(std::weak_ptr<FacUndoService> pubUndoService) {
        m_pubUndoService = std::move(pubUndoService);
    }

private:
    std::weak_ptr<COImage> m_currentEditingCOImage;
    std::weak_ptr<FacUndoService> m_pubUndoService;
};

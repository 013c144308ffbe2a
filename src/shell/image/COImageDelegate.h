// COImageDelegate: told when a photo's background loader stored its rendition. Every method is
// optional (the defaults do nothing) and is called on the main thread. A delegate that is also a
// QObject is held weakly by the photo (it reads as gone once destroyed); any other delegate must
// outlive its photos' loaders.
#pragma once

#include <memory>

class COImage;

class COImageDelegate {
public:
    virtual ~COImageDelegate() = default;

    virtual void COImageDidLoadedIconPhoto(const std::shared_ptr<COImage>& image) { (void)image; }
    virtual void COImageDidLoadedPreviewPhoto(const std::shared_ptr<COImage>& image) {
        (void)image;
    }
    // Declared for the screens that implement them; the photo never sends these.
    virtual void COImageDidSavedPhotoToAlbum(const std::shared_ptr<COImage>& image) { (void)image; }
    virtual void COImageDidSaveCurEditToDoc(const std::shared_ptr<COImage>& image) { (void)image; }
    virtual void COImageDidSavedAllToDocument(const std::shared_ptr<COImage>& image) {
        (void)image;
    }
};

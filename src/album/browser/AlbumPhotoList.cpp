/*
 * Keeps the photo list behind a shared pointer whose object is never replaced, only refilled, so
 * every holder of photos() sees reloads and removals. The choice is a set of photo record
 * identifiers. Store operations use a local AlbumService per call and remove from the list only
 * the photos the service reports done.
 */
#include "album/browser/AlbumPhotoList.h"

#include "shell/storage/AlbumPhotoDO.h"
#include "album/store/AlbumService.h"
#include "shell/image/COImage.h"

std::shared_ptr<COImage> AlbumPhotoList::photoAt(int index) const {
    // Negative or past-the-end indexes yield nullptr.
    return index >= 0 && index < m_photos->size() ? m_photos->at(index) : nullptr;
}

void AlbumPhotoList::releaseDelegate(COImageDelegate* owner) const {
    // Every entry is dereferenced, so the list must hold no null pointers.
    for (const auto& photo : std::as_const(*m_photos)) {
        if (photo->delegate() == owner) {
            photo->setDelegate(nullptr);
        }
    }
}

void AlbumPhotoList::replace(const ImageList& photos, COImageDelegate* owner) {
    // Delegates are cleared on the outgoing photos before the contents are swapped; the incoming
    // photos are not touched.
    releaseDelegate(owner);
    // The list object stays: the viewer may hold it.
    *m_photos = photos;
    // A chosen photo that left the list is no longer chosen.
    QSet<qint32> present;
    // Photos without a record add no identifier. Example: chosen {4, 7} with a new list holding 7
    // and 9 leaves {7}.
    for (const auto& photo : photos) {
        if (photo->photo()) {
            present.insert(photo->photo()->pID());
        }
    }
    m_chosen->intersect(present);
}

bool AlbumPhotoList::toggleChosen(const std::shared_ptr<COImage>& photo) {
    if (!photo || !photo->photo()) {
        return false;
    }
    const qint32 id = photo->photo()->pID();
    // remove reports whether the id was present; only when it was absent is it inserted.
    if (!m_chosen->remove(id)) {
        m_chosen->insert(id);
    }
    return true;
}

AlbumPhotoList::ImageList AlbumPhotoList::chosenPhotos() const {
    ImageList chosen;
    // Walks the list rather than the set, so the result follows list order and chosen ids with no
    // photo in the list contribute nothing.
    for (const auto& photo : std::as_const(*m_photos)) {
        if (photo->photo() && m_chosen->contains(photo->photo()->pID())) {
            chosen.append(photo);
        }
    }
    return chosen;
}

int AlbumPhotoList::deleteChosen() {
    AlbumService service;
    int failed = 0;
    // Iterates a separate list from chosenPhotos, so removing from m_photos inside the loop does
    // not disturb it; m_chosen is left as is.
    for (const auto& photo : chosenPhotos()) {
        if (service.deletePhoto(photo->photo())) {
            m_photos->removeAll(photo);
        } else {
            ++failed;
        }
    }
    return failed;
}

void AlbumPhotoList::moveChosenInto(const std::shared_ptr<AlbumFolderDO>& album) {
    AlbumService service;
    for (const auto& photo : chosenPhotos()) {
        // A photo the service does not move stays in the list and stays chosen; no count is
        // returned.
        if (service.movePhotoInto(photo->photo(), album)) {
            m_photos->removeAll(photo);
        }
    }
}

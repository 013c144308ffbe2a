// AlbumPhotoList: the photos the browser shows, in list order, and the photos chosen in
// multi-select. The list object is shared (the viewer holds it too) and keeps its identity across
// reloads; the choice is kept by photo identifier, so a reload never makes it point at other
// photos, and a photo that leaves the list leaves the choice. Main thread only.
#pragma once

#include <QList>
#include <QSet>

#include <memory>

class AlbumFolderDO;
class COImage;
class COImageDelegate;

class AlbumPhotoList {
public:
    using ImageList = QList<std::shared_ptr<COImage>>;

    std::shared_ptr<ImageList> photos() const { return m_photos; }
    int count() const { return static_cast<int>(m_photos->size()); }
    // The photo at an index, or nullptr outside the list.
    std::shared_ptr<COImage> photoAt(int index) const;
    // Puts `photos` in place of the list; photos whose delegate was `owner` lose it.
    void replace(const ImageList& photos, COImageDelegate* owner);
    // Clears `owner` as the delegate of the photos that have it.
    void releaseDelegate(COImageDelegate* owner) const;

    std::shared_ptr<QSet<qint32>> chosenIds() const { return m_chosen; }
    int chosenCount() const { return static_cast<int>(m_chosen->size()); }
    // Chooses the photo or, when it was chosen, unchooses it; false for a photo without a record.
    bool toggleChosen(const std::shared_ptr<COImage>& photo);
    void clearChosen() { m_chosen->clear(); }
    // The chosen photos of the list, in list order.
    ImageList chosenPhotos() const;
    // Deletes the chosen photos from the album store and the list; the number that could not be.
    int deleteChosen();
    // Moves the chosen photos into `album` in the store; those moved leave the list.
    void moveChosenInto(const std::shared_ptr<AlbumFolderDO>& album);

private:
    std::shared_ptr<ImageList> m_photos = std::make_shared<ImageList>();
    std::shared_ptr<QSet<qint32>> m_chosen = std::make_shared<QSet<qint32>>();
};

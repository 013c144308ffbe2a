// AlbumPhotoSelectDelegate: what the photo grid of the album picker asks of the picker about the
// album it shows. Every operation answers "nothing" by default.
#pragma once

#include <QImage>
#include <QString>

class AlbumPhotoSelectDelegate {
public:
    virtual ~AlbumPhotoSelectDelegate() = default;

    virtual QString albumTitle() { return {}; }
    virtual int numberOfPhotos() { return 0; }
    // The thumbnail of the album's photo `index`, or a null image while it loads.
    virtual QImage imageAtIndex(int index) { return {}; }
    virtual void imageSelectedAt(int index) {}
};

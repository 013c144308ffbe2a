// AlbumSelectDelegate: what the album picker (AlbumSelectController) asks and tells its opener.
// The mode is the opener's: album mode answers with the tapped album, photo mode opens the album
// as a grid and answers with the tapped photo. The picker stays open after an answer; the opener
// closes it (dismisses the presented navigation controller) when it is done.
#pragma once

#include <memory>

class AlbumFolderDO;
class AlbumPhotoDO;
class AlbumSelectController;

class AlbumSelectDelegate {
public:
    virtual ~AlbumSelectDelegate() = default;

    // True for photo mode. Asked whenever a row is filled or tapped: it must not change while
    // the picker is open.
    virtual bool isNeedShowPhoto() = 0;
    // Album mode's answer (an album-mode opener answers it): the album with its photos.
    virtual void albumSelectedWithController(const std::shared_ptr<AlbumFolderDO>& album,
                                             AlbumSelectController* controller) {}
    // Photo mode's answer (a photo-mode opener answers it).
    virtual void photoSelected(const std::shared_ptr<AlbumPhotoDO>& photo) {}
    // The user left with Back.
    virtual void cancelSelecte() {}
};

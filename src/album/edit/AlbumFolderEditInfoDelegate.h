// AlbumFolderEditInfoDelegate: what the album form asks and tells its opener. Every operation is
// optional; an unanswered question (no value) changes what the form does, as its header says.
#pragma once

#include <memory>
#include <optional>

class AlbumFolderDO;

class AlbumFolderEditInfoDelegate {
public:
    virtual ~AlbumFolderEditInfoDelegate() = default;

    // True: the form makes a new album; false: it edits a copy of albumForEdit.
    virtual std::optional<bool> isNewFolder() const { return std::nullopt; }
    // True: the form was pushed and pops itself; false: it was presented and dismisses itself.
    virtual std::optional<bool> isPush() const { return std::nullopt; }
    // The album to edit; nullptr when there is none.
    virtual std::shared_ptr<AlbumFolderDO> albumForEdit() const { return nullptr; }
    // The saved album (the new one, or the edited copy).
    virtual void finishAddOrEditAlbum(const std::shared_ptr<AlbumFolderDO>& album) {}
};

// AlbumFolderStyleSelectDelete: what the colour picker asks and tells its owner (the album form).
// Both operations are optional.
#pragma once

#include <QString>

class AlbumFolderStyleSelectDelete {
public:
    virtual ~AlbumFolderStyleSelectDelete() = default;

    // The owner's colour name; empty when it has none.
    virtual QString currentColor() { return {}; }
    virtual void colorSelected(const QString& colorName) {}
};
